#!/usr/bin/env bash
# How still the board stands while its database server is silent: the server
# is stopped where it stands (SIGSTOP, as a PC that hangs or a pulled cable:
# nothing is closed, nothing answers) for some minutes and let go again. The
# running text is pictured every half second (or as fast as the pictures
# come, when one takes longer); for each minute of the clock the script
# prints how many pictures came, how many differ from the one before (a
# running text that moves changes every picture) and the longest stretch
# without a change, by the times the pictures were taken, a stall in the dark
# gap between two passes of the text counted by how much longer than on the
# moving board the gap lasted (bench_stillness in bench/board-bench.sh),
# then how long after the server answers again a call made at that moment is
# spoken and closed (with the generated sound set a call takes about 4 s to
# speak), and the board's lines on standard error.
#
#   bash bench/silent_server.sh [minutes of silence, default 2] [board code, default 2]
#
# Run by hand, never as a test. Needs the board built and its local database
# set up once (bash scripts/board.sh, with the same DISPLAY_DB_PORT); it starts
# that database when it is not running, stops and lets go that server (and
# lets it go whatever way the script ends), starts an Xvfb of its own on a
# free display and puts t_display.bungax back as it found it. The pictures,
# a folder per minute, each named by its number and its time in the minute,
# and the board's standard error go to a new folder under the build folder.
cd "$(dirname "$0")/.."
BENCH=silent_server
SERVER_PID=""
# The server runs on however the script ends, and the measured call goes.
bench_cleanup_more() {
  [ -z "$SERVER_PID" ] || kill -CONT "$SERVER_PID" 2> /dev/null || true
  [ -z "${ORIGINAL_CODE:-}" ] || sql "DELETE FROM t_antri WHERE nama='silent-bench'"
}
source bench/board-bench.sh
SILENT_MINUTES="${1:-2}"
CODE="${2:-2}"
WARMUP=15

[[ "$SILENT_MINUTES" =~ ^[1-9][0-9]*$ ]] || fail "$SILENT_MINUTES is no whole number of minutes from 1; usage: bench/silent_server.sh [minutes] [code]"
[[ "$CODE" =~ ^([1-6]|8|9|1[0-2])$ ]] || fail "$CODE names no board (1 to 6, 8 to 12)"
bench_needs Xvfb xdotool xwininfo import convert mariadb
bench_folders silence-bench
bench_database
SERVER_PID="$(cat var/mysqld.pid)"

bench_running_text "$CODE"
cat var/Display.ini > "$WORK/Display.ini"
grep -Eq '^[[:space:]]*\[audio\]' "$WORK/Display.ini" || printf '\n[audio]\nsink = fakesink sync=true\n' >> "$WORK/Display.ini"
bench_xvfb 3840x1080x24
bench_board "$CODE" "$OUT/board.err"
bench_board_window "$OUT/board.err"
say "code $CODE ($FORM) on $XDISP, running text at $CROP of its window; warming up ${WARMUP} s"
sleep "$WARMUP"
bench_gap 120 "$OUT/running-text/gap"
say "the running text's gap between two passes on the moving board: $GAP s (0: none within 120 s)"

say "the running text, pictured every 0.5 s or as fast as the pictures come, into $OUT/running-text:"
bench_stillness "the minute before" 60 "$OUT/running-text/before"
lines_before="$(wc -l < "$OUT/board.err")"
kill -STOP "$SERVER_PID"
say "server stopped at $(date +%T)"
for minute in $(seq 1 "$SILENT_MINUTES"); do
  kill -0 "$BOARD" 2> /dev/null || fail "the board ended in minute $minute of the silence; see $OUT/board.err"
  bench_stillness "minute $minute of the silence" 60 "$OUT/running-text/silence-minute-$minute"
done
kill -CONT "$SERVER_PID"
thawed="$(date +%s.%N)"
say "server let go at $(date +%T)"
sql "INSERT INTO t_antri (tgl, no_antri, loket, nama, ket, ket_cs, ke) VALUES (CURDATE(), 999, 'Teller', 'silent-bench', '1', '2', '1')"
(
  for _ in $(seq 1 300); do
    if [ "$(sql "SELECT ket FROM t_antri WHERE nama='silent-bench'")" = 2 ]; then
      awk -v t="$thawed" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", now - t }' > "$WORK/served"
      exit 0
    fi
    sleep 0.2
  done
) &
watcher=$!
bench_stillness "the minute after" 60 "$OUT/running-text/after"
wait "$watcher" || true
if [ -s "$WORK/served" ]; then
  say "a call made as the server answered again was spoken and closed $(cat "$WORK/served") s later"
else
  say "a call made as the server answered again was not closed within 60 s"
fi
say "the board's lines from the stop on:"
tail -n +"$((lines_before + 1))" "$OUT/board.err" | sed 's/^/  /'
say "done; pictures and logs in $OUT"
