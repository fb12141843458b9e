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
PICTURE=()
GAP=0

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

# The running board's window, once it shows: WIN, the board's own top-level
# window. The file given is the board's standard error, named when it does
# not show. Each control of a board is a window of the board's process too,
# shown before or after the board's own: only the one whose parent is the
# root window is the board's.
bench_board_window() {
  local ours tops w
  WIN=""
  for _ in $(seq 1 300); do
    kill -0 "$BOARD" 2> /dev/null || fail "the board ended at its start; see $1"
    ours="$(DISPLAY="$XDISP" xdotool search --onlyvisible --pid "$BOARD" 2> /dev/null || true)"
    tops="$(DISPLAY="$XDISP" xwininfo -root -children 2> /dev/null | awk '$1 ~ /^0x/ { print $1 }' || true)"
    for w in $ours; do
      if grep -qix "$(printf '0x%x' "$w")" <<< "$tops"; then
        WIN="$w"
        return
      fi
    done
    sleep 0.2
  done
  fail "the board showed no window within 60 s; see $1"
}

# The place of the running text in the window of the board code given: the
# board table names the code's form (FORM), the form's layout places its
# running text (CROP, WxH+X+Y).
bench_running_text() {
  local layout
  FORM="$(awk -v code="$1" '/^ *\.form = "/ { split($0, q, "\""); form = q[2] }
    $0 ~ "^ *\\.code = " code "," { print form; exit }' src/boards/variants.cpp)"
  [ -n "$FORM" ] || fail "the board table (src/boards/variants.cpp) has no board of code $1"
  layout="$BIN/layouts/$FORM.layout"
  [ -f "$layout" ] || fail "no layout $layout"
  CROP="$(awk '$1 == "marquee" && $2 == "AXMarquee2" { for (i = 3; i <= NF; ++i) if ($i ~ /^in=/) exit 1;
    for (i = 3; i <= NF; ++i) if ($i ~ /^at=/) { split(substr($i, 4), a, ","); print a[3] "x" a[4] "+" a[1] "+" a[2]; exit } }' "$layout")" ||
    fail "the running text of $FORM lies inside another control; the benchmarks read only one on the form"
  [ -n "$CROP" ] || fail "$layout has no running text AXMarquee2"
}

# The running text's picture: PICTURE, the arguments of import that take it.
# A control of the board that is a window of its own (as the running text is
# on the boards with a video) is pictured by itself, which costs a fraction of
# a picture of the whole window cut to it.
bench_picture_running_text() {
  local strip
  strip="$(DISPLAY="$XDISP" xwininfo -children -id "$WIN" 2> /dev/null |
    awk -v g=" ${CROP%%+*}+${CROP#*+} " 'index($0, g) && $1 ~ /^0x/ { print $1; exit }' || true)"
  if [ -n "$strip" ]; then
    PICTURE=(-window "$strip")
  else
    PICTURE=(-window "$WIN" -crop "$CROP" +repage)
  fi
}

# Pictures the running text into the file given: PICTURED, its pixels'
# signature and whether it is dark, "dark" when no LED of it is lit, else
# "lit". A dark strip is one blank LED column over and over: it is the same
# moved by one column (5 px), which a strip with a lit LED is not.
bench_picture() {
  local sum blank
  # A picture that fails is said below, once, not by the ERR trap.
  read -r sum blank < <(DISPLAY="$XDISP" import "${PICTURE[@]}" miff:- 2> /dev/null |
    convert miff:- -write "$1" -format '%# ' -write info:- \( +clone -chop 5x0 \) \
      \( -clone 0 -gravity east -chop 5x0 \) -delete 0 -compose difference -composite \
      -format '%[fx:maxima == 0]\n' info:- 2> /dev/null || true) || true
  [ -n "$blank" ] || fail "the running text could not be pictured into $1: has the board ended?"
  if [ "$blank" = 1 ]; then PICTURED="$sum dark"; else PICTURED="$sum lit"; fi
}

# Between two passes of the running text its strip is dark for a while: the
# gap. How long the gap lasts on the board as it moves now, before anything
# is measured: GAP, in seconds, from the last picture of the text before it
# to the first after it (so a little more than the gap), or 0 when the strip
# showed no gap within the seconds given. Its pictures go to the folder given.
bench_gap() {
  local seconds="$1" folder="$2" start at sum dark n=0 state="" before="" first=""
  mkdir -p "$folder"
  bench_picture_running_text
  GAP=0
  start="$(date +%s.%N)"
  while :; do
    at="$(awk -v s="$start" -v now="$(date +%s.%N)" 'BEGIN { printf "%.2f", now - s }')"
    awk -v at="$at" -v e="$seconds" 'BEGIN { exit !(at >= e) }' && return
    bench_picture "$(printf '%s/%04d-%07.2fs.png' "$folder" "$n" "$at")"
    read -r sum dark <<< "$PICTURED"
    n=$((n + 1))
    if [ "$dark" = dark ]; then
      # A gap seen from its start: the text showed before it.
      [ "$state" != lit ] || first="$before"
    elif [ -n "$first" ] && [ "$state" = dark ]; then
      GAP="$(awk -v a="$first" -v b="$at" 'BEGIN { printf "%.2f", b - a }')"
      return
    else
      before="$at"
    fi
    state="$dark"
  done
}

# How still the board's thread stands: a running text that moves changes
# every picture, and only the board's thread moves it. Pictures the running
# text (bench_picture) every half second for the seconds given by the clock,
# or as fast as the pictures come when one takes longer, into the folder
# given, each named by its number and its time from the start; prints, under
# the label given, how many pictures came (and so how often, as measured),
# how many differ from the one before and the longest time the running text
# stood unchanged, from the first picture that showed it to the last.
#
# Two dark pictures of the gap between two passes are equal whether the board
# moved or not, so they count neither as a change nor as standing still. A
# stall inside the gap lengthens it instead: a run of dark pictures counts as
# standing still for as long as it lasted beyond GAP (bench_gap), the gap of
# the board as it moved before the measurement.
bench_stillness() {
  local label="$1" seconds="$2" folder="$3" n=0 moved=0 compared=0 dark=0 previous="" was="" sum kind
  local start at since=0 longest=0 gap_from=0 gap_longest=0 file
  mkdir -p "$folder"
  [ "${#PICTURE[@]}" -gt 0 ] || bench_picture_running_text
  start="$(date +%s.%N)"
  while :; do
    at="$(awk -v s="$start" -v now="$(date +%s.%N)" 'BEGIN { printf "%.2f", now - s }')"
    awk -v at="$at" -v e="$seconds" 'BEGIN { exit !(at >= e) }' && break
    file="$(printf '%s/%04d-%07.2fs.png' "$folder" "$n" "$at")"
    bench_picture "$file"
    read -r sum kind <<< "$PICTURED"
    if [ "$kind" = dark ]; then
      dark=$((dark + 1))
      [ "$was" = dark ] || gap_from="$at"
      read -r longest gap_longest < <(awk -v l="$longest" -v g="$gap_longest" -v a="$at" -v f="$gap_from" -v gap="$GAP" \
        'BEGIN { d = a - f; print (d - gap > l ? d - gap : l), (d > g ? d : g) }')
    fi
    if [ -n "$previous" ] && [ "$kind$was" != darkdark ]; then
      compared=$((compared + 1))
      if [ "$sum" = "$previous" ]; then
        longest="$(awk -v l="$longest" -v a="$at" -v s="$since" 'BEGIN { d = a - s; print (d > l ? d : l) }')"
      else
        moved=$((moved + 1))
      fi
    fi
    [ "$sum" = "$previous" ] || since="$at"
    previous="$sum" was="$kind"
    n=$((n + 1))
    # The next picture half a second after this one was due, or at once when
    # this one took longer.
    sleep "$(awk -v s="$start" -v n="$n" -v now="$(date +%s.%N)" 'BEGIN { d = s + n * 0.5 - now; printf "%.3f", (d > 0 ? d : 0) }')"
  done
  echo "  $label: $n pictures in $seconds s, one every $(awk -v n="$n" -v s="$seconds" 'BEGIN { printf "%.2f", n ? s / n : 0 }') s;" \
    "$moved of $compared differ from the one before ($(awk -v a="$moved" -v b="$compared" 'BEGIN { printf "%.0f", b ? 100 * a / b : 0 }') %);" \
    "$dark dark, the gap between two passes (its longest run of pictures $(awk -v g="$gap_longest" 'BEGIN { printf "%.1f", g }') s," \
    "the gap of the moving board $GAP s); longest still $(awk -v l="$longest" 'BEGIN { printf "%.1f", l }') s"
}
