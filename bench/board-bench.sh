# Sourced by the benchmarks that run the real board on its local database:
# their messages, their clean-up, their folders, the database, an X server of
# their own and the board's start. The sourcing script sets BENCH (its name
# in messages) and, when its clean-up has more to do, defines
# bench_cleanup_more before it sources this file, from the project's folder.
set -eEuo pipefail
source scripts/runtime-dir.sh
BUILD_DIR="${BUILD_DIR:-build}"
BIN="$PWD/$BUILD_DIR/bin"
pids=()

say() { echo "$BENCH: $*"; }
fail() {
  echo "$BENCH: $*" >&2
  exit 1
}
# Whatever else stops the script says where.
trap 'echo "$BENCH: stopped: \"$BASH_COMMAND\" failed with status $? (line $LINENO)" >&2' ERR

bench_cleanup() {
  if declare -F bench_cleanup_more > /dev/null; then bench_cleanup_more || true; fi
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
  if [ -n "${ORIGINAL_CODE:-}" ]; then sql "UPDATE t_display SET bungax=$ORIGINAL_CODE" || true; fi
  [ -z "${WORK:-}" ] || rm -rf "$WORK"
}
trap bench_cleanup EXIT

# Fails unless the board is built and every tool named is installed.
bench_needs() {
  [ -x "$BIN/Display" ] || fail "no board at $BIN/Display; build it first (bash scripts/board.sh)"
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || fail "$tool is not installed; bash scripts/setup.sh installs it"
  done
}

# WORK, a folder of the run's own that goes with it, and OUT, a new folder
# under the build folder (its name given) that keeps the pictures and logs.
bench_folders() {
  WORK="$(mktemp -d "/tmp/$1.XXXXXX")"
  OUT="$PWD/$BUILD_DIR/$1/$(date +%Y%m%d-%H%M%S)"
  mkdir -p "$OUT"
  say "pictures and the board's standard error go to $OUT"
}

# The application account's password, from an options file that only this
# process can read: never on a command line.
sql() {
  mariadb --defaults-extra-file=<(printf '[client]\npassword=velokrimasudanto\n') \
    -S var/mysqld.sock -u lorvamedia antrian_orq -N -e "$1"
}

# Starts the board's local database when it is not running and notes the
# board code it holds (put back at the end); fails while calls are waiting,
# which would be spoken during the measurement.
bench_database() {
  bash scripts/local-mariadb.sh > /dev/null
  ORIGINAL_CODE="$(sql 'SELECT bungax FROM t_display LIMIT 1' 2> /dev/null)" ||
    fail "no board database yet; run bash scripts/board.sh once (with the same DISPLAY_DB_PORT)"
  [ -n "$ORIGINAL_CODE" ] || fail "t_display has no row; run bash scripts/board.sh once"
  [ "$(sql "SELECT COUNT(*) FROM t_antri WHERE ket='1' OR ket_cs='1'")" = 0 ] ||
    fail "calls are waiting in t_antri (ket or ket_cs '1'); run it when none are"
}

# An X server of its own (screen WxHxD given), on a display it picks free:
# XDISP, and XVFB its process.
bench_xvfb() {
  exec 3> "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp > "$OUT/xvfb.log" 2>&1 &
  XVFB=$!
  pids+=("$XVFB")
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || fail "Xvfb did not start within 10 s; see $OUT/xvfb.log"
  XDISP=":$(tr -d '[:space:]' < "$WORK/display")"
}

# Runs the board of the code given on XDISP with the settings $WORK/Display.ini,
# its standard error into the file given: BOARD, its process.
bench_board() {
  sql "UPDATE t_display SET bungax=$1"
  DISPLAY="$XDISP" QT_QPA_PLATFORM=xcb DISPLAY_SETTINGS="$WORK/Display.ini" DISPLAY_MESSAGES=stderr \
    DISPLAY_LOCK_FILE="$WORK/Display.lock" "$BIN/Display" 2> "$2" &
  BOARD=$!
  pids+=("$BOARD")
}
