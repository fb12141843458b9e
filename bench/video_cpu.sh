#!/usr/bin/env bash
# What the hall video costs the board: the CPU of the board playing a generated
# 1280x720 25-fps H.264 video on codes 2 and 8, side by side in the same run
# with gst-launch-1.0 decoding the same file, scaling it to the size of the
# board's video window and drawing it into the same X server the same way
# (X images); then, over a longer run on code 8, how still the board's thread
# stands while the video plays (its running text pictured as
# bench/silent_server.sh does) and its resident memory.
#
#   bash bench/video_cpu.sh [seconds measured per code, default 60; 0: none] [minutes of the memory run, default 10; 0: none]
#
# Run by hand, never as a test. Needs the board built and its local database
# set up once (bash scripts/board.sh, with the same DISPLAY_DB_PORT); it starts
# that database when it is not running, starts an Xvfb of its own on a free
# display, uses a program folder of its own whose only video is the generated
# one, and puts t_display.bungax back as it found it. The size of the board's
# video window is read from the running board: the window of its layout's
# media player in its X window tree. The pictures of the screen and of the
# running text and the board's standard error go to a new folder under the
# build folder, printed at the start. The figures are a share of one core each; the machine's load
# average is printed with them, since other work on it slows both sides alike.
cd "$(dirname "$0")/.."
BENCH=video_cpu
source bench/board-bench.sh
MEASURE="${1:-60}"
MEMORY_MINUTES="${2:-10}"
TICK="$(getconf CLK_TCK)"
WARMUP=10

for n in "$MEASURE" "$MEMORY_MINUTES"; do
  [[ "$n" =~ ^[0-9]+$ ]] || fail "$n is no whole number of seconds or minutes; usage: bench/video_cpu.sh [seconds] [minutes]"
done
bench_needs Xvfb gst-launch-1.0 xwininfo xdotool import convert mariadb
bench_folders video-bench
say "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
bench_database

# The program folder: everything of the real one but its videos.
mkdir -p "$WORK/program/Video"
for entry in "$BIN"/*; do
  [ "$(basename "$entry")" = Video ] || ln -s "$entry" "$WORK/program/"
done
# Long enough for the warm-up and the measurement; the board plays it over
# and over.
VIDEO="$WORK/program/Video/hd.mp4"
frames=$(((WARMUP + MEASURE + 15) * 25))
say "generating $frames frames of 1280x720 at 25 fps (H.264)"
gst-launch-1.0 -q videotestsrc pattern=smpte horizontal-speed=4 num-buffers="$frames" \
  ! video/x-raw,width=1280,height=720,framerate=25/1 ! timeoverlay ! videoconvert \
  ! openh264enc bitrate=3000000 ! h264parse ! mp4mux ! filesink location="$VIDEO" > "$OUT/encode.log" 2>&1 ||
  fail "the video could not be made; see $OUT/encode.log"

# The board's settings with the keys "section.key=value" set: each key's own
# lines give way to the value here, written into its section where the file
# has it, else into a section added at the end; a section or key written
# twice would cost a line on the board's standard error.
set_keys() {
  local file="$1"
  shift
  awk -v sets="$(printf '%s\n' "$@")" '
    BEGIN {
      n = split(sets, s, "\n")
      for (i = 1; i <= n; ++i) {
        eq = index(s[i], "="); full = substr(s[i], 1, eq - 1); dot = index(full, ".")
        sec[i] = substr(full, 1, dot - 1); key[i] = substr(full, dot + 1); val[i] = substr(s[i], eq + 1)
      }
    }
    function flush(section,    i) {
      for (i = 1; i <= n; ++i)
        if (sec[i] == section && !done[i]) { print key[i] " = " val[i]; done[i] = 1 }
    }
    {
      line = $0
      sub(/\r$/, "", line)
      if (NR == 1) sub(/^\357\273\277/, "", line) # a byte-order mark
    }
    line ~ /^[ \t]*\[[^]]*\]/ {
      flush(current)
      current = line; sub(/^[ \t]*\[/, "", current); sub(/\].*/, "", current); gsub(/[ \t]/, "", current)
      print; next
    }
    {
      for (i = 1; i <= n; ++i)
        if (current == sec[i] && line ~ ("^[ \t]*" key[i] "[ \t]*=")) next
      print
    }
    END {
      flush(current)
      for (i = 1; i <= n; ++i)
        if (!done[i]) { if (!added[sec[i]]++) print "\n[" sec[i] "]"; print key[i] " = " val[i] }
    }' "$file"
}
# The bench's own program folder, and the calls' and videos' sound into
# nothing, measured at its real pace.
set_keys var/Display.ini "paths.program_folder=\"$WORK/program\"" "audio.sink=fakesink sync=true" > "$WORK/Display.ini"

# An X server of its own, large enough for a 1920x1080 board with
# gst-launch's window below it.
bench_xvfb 3840x2200x24
say "measuring on its own X server $XDISP"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
percent() { awk -v a="$1" -v b="$2" -v t="$TICK" -v s="$3" 'BEGIN {printf "%.1f", (b - a) / t / s * 100}'; }
alive() { kill -0 "$1" 2> /dev/null || fail "$2"; }
# Drops ended programs from those the clean-up stops: their ids are free
# again and may by then be another program's.
forget() {
  local p q kept=()
  for p in "${pids[@]}"; do
    for q in "$@"; do [ "$p" != "$q" ] || continue 2; done
    kept+=("$p")
  done
  pids=("${kept[@]}")
}

start_board() { bench_board "$1" "$OUT/board-$1.err"; }

# The size of the running board's video window, once it shows: the media
# player of a layout appears in the board's X window tree at its layout size,
# and GStreamer draws into its child at its top left of the player's width
# (above the player's control strip), or into the player itself when it has
# none.
VIDEO_SIZE=""
find_video_window() {
  local players tree last=""
  players="$(awk '$1 == "mediaplayer" { for (i = 2; i <= NF; ++i) if ($i ~ /^at=/) {
      split(substr($i, 4), a, ","); print a[3] "x" a[4] } }' "$WORK/program/layouts/"*.layout | sort -u)"
  [ -n "$players" ] || fail "no layout in $WORK/program/layouts has a media player"
  for _ in $(seq 1 600); do
    alive "$BOARD" "the board ended at its start; see $OUT/board-$1.err"
    tree="$(DISPLAY="$XDISP" xwininfo -root -tree 2> /dev/null || true)"
    VIDEO_SIZE="$(awk -v players="$players" '
      BEGIN { n = split(players, p, "\n"); for (i = 1; i <= n; ++i) size[p[i]] = 1 }
      match($0, / [0-9]+x[0-9]+[+-]/) {
        geometry = substr($0, RSTART + 1, RLENGTH - 2)
        indent = match($0, /[^ ]/)
        if (player != "" && indent <= depth) { print player; player = ""; exit }
        if (player != "" && indent == depth + 3 && $0 ~ (" " width "x[0-9]+\\+0\\+0 ")) {
          print geometry; player = ""; exit
        }
        if (player == "" && (geometry in size)) { player = geometry; depth = indent; split(geometry, wh, "x"); width = wh[1] }
      }
      END { if (player != "") print player }' <<< "$tree")"
    # Taken when two looks a tenth of a second apart agree: the board sizes
    # its windows after it creates them.
    if [ -n "$VIDEO_SIZE" ] && [ "$VIDEO_SIZE" = "$last" ]; then return; fi
    last="$VIDEO_SIZE"
    sleep 0.1
  done
  fail "the board of code $1 showed no media player of its layout within 60 s; see $OUT/board-$1.err"
}

# gst-launch drawing the same file at the board window's size, moved below
# the board so that neither window hides the other.
start_gst() {
  local win=""
  DISPLAY="$XDISP" gst-launch-1.0 -q filesrc location="$VIDEO" ! qtdemux ! h264parse ! avdec_h264 \
    ! videoconvertscale add-borders=true ! "video/x-raw,width=$1,height=$2,pixel-aspect-ratio=1/1" \
    ! ximagesink > "$OUT/gst.log" 2>&1 &
  GST=$!
  pids+=("$GST")
  for _ in $(seq 1 100); do
    alive "$GST" "gst-launch ended before its window showed; see $OUT/gst.log"
    win="$(DISPLAY="$XDISP" xwininfo -root -children 2> /dev/null | awk -v g="$1x$2+" 'index($0, g) {print $1; exit}')"
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "gst-launch's $1x$2 window did not show within 10 s; see $OUT/gst.log"
  DISPLAY="$XDISP" xdotool windowmove "$win" 0 1100 || fail "could not move gst-launch's window below the board"
}

codes=(2 8)
[ "$MEASURE" -gt 0 ] || codes=()
for code in "${codes[@]}"; do
  start_board "$code"
  find_video_window "$code"
  w="${VIDEO_SIZE%x*}" h="${VIDEO_SIZE#*x}"
  start_gst "$w" "$h"
  sleep "$WARMUP"
  alive "$BOARD" "the board of code $code ended during the warm-up; see $OUT/board-$code.err"
  b0=$(cpu_ticks "$BOARD") g0=$(cpu_ticks "$GST") x0=$(cpu_ticks "$XVFB")
  sleep "$MEASURE"
  alive "$BOARD" "the board of code $code ended during the measurement; see $OUT/board-$code.err"
  alive "$GST" "gst-launch ended during the measurement; see $OUT/gst.log"
  b1=$(cpu_ticks "$BOARD") g1=$(cpu_ticks "$GST") x1=$(cpu_ticks "$XVFB")
  DISPLAY="$XDISP" import -window root "$OUT/code$code.png" 2> /dev/null || say "no picture of code $code (import failed)"
  board=$(percent "$b0" "$b1" "$MEASURE") gst=$(percent "$g0" "$g1" "$MEASURE") x=$(percent "$x0" "$x1" "$MEASURE")
  ratio=$(awk -v a="$board" -v b="$gst" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}')
  echo "code $code (video window ${w}x$h), ${MEASURE} s: board ${board} % of a core, gst-launch ${gst} %," \
    "ratio $ratio, Xvfb (both) ${x} %; board resident $(rss_mb "$BOARD") MB;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  kill "$BOARD" "$GST"
  wait "$BOARD" "$GST" 2> /dev/null || true
  forget "$BOARD" "$GST"
done

if [ "$MEMORY_MINUTES" -gt 0 ]; then
  bench_running_text 8
  start_board 8
  find_video_window 8
  bench_board_window "$OUT/board-8.err"
  sleep "$WARMUP"
  bench_gap 120 "$OUT/running-text/gap"
  say "code 8 for $MEMORY_MINUTES minutes; each minute how still its thread stood while the video played (its" \
    "running text pictured every 0.5 s or as fast as the pictures come, into $OUT/running-text; its gap between" \
    "two passes lasted $GAP s on the moving board), then its resident memory each minute after its start (MB):"
  line=""
  c0=$(cpu_ticks "$BOARD") t0="$(date +%s.%N)"
  for minute in $(seq 0 "$MEMORY_MINUTES"); do
    [ "$minute" -eq 0 ] ||
      bench_stillness "minute $minute" 60 "$OUT/running-text/minute-$minute"
    alive "$BOARD" "the board ended after $minute minutes; see $OUT/board-8.err"
    line="$line $(rss_mb "$BOARD")"
  done
  c1=$(cpu_ticks "$BOARD") t1="$(date +%s.%N)"
  echo "  $line"
  echo "  board CPU over the run: $(percent "$c0" "$c1" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')") % of a core;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
fi
say "done; pictures and logs in $OUT"
