#!/usr/bin/env bash
# What the hall video costs the board: the CPU of the board playing a generated
# 1280x720 25-fps H.264 video on codes 2 and 8, side by side in the same run
# with gst-launch-1.0 decoding the same file, scaling it to the size of the
# board's video window and drawing it into the same X server the same way
# (X images); then the board's resident memory over a longer run on code 8.
#
#   bench/video_cpu.sh [seconds measured per code, default 60; 0: none] [minutes of the memory run, default 10; 0: none]
#
# Run by hand, never as a test. Needs the board built and its local database
# set up once (bash scripts/board.sh); it starts that database when it is not
# running, uses a private Xvfb (BENCH_DISPLAY, default :118) and a program
# folder of its own whose only video is the generated one, and puts
# t_display.bungax back as it found it.
set -euo pipefail
cd "$(dirname "$0")/.."
MEASURE="${1:-60}"
MEMORY_MINUTES="${2:-10}"
BUILD_DIR="${BUILD_DIR:-build}"
XDISP="${BENCH_DISPLAY:-:118}"
BIN="$PWD/$BUILD_DIR/bin"
WORK="$(mktemp -d /tmp/video-bench.XXXXXX)"
TICK="$(getconf CLK_TCK)"
WARMUP=10
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
  if [ -n "${ORIGINAL_CODE:-}" ]; then sql "UPDATE t_display SET bungax=$ORIGINAL_CODE" || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

[ -x "$BIN/Display" ] || { echo "video_cpu: build the board first (bash scripts/board.sh)" >&2; exit 1; }
bash scripts/local-mariadb.sh > /dev/null
sql() { mariadb -S var/mysqld.sock -u lorvamedia -pvelokrimasudanto antrian_orq -N -e "$1"; }
ORIGINAL_CODE="$(sql 'SELECT bungax FROM t_display LIMIT 1')" ||
  { echo "video_cpu: no board database yet; run bash scripts/board.sh once" >&2; exit 1; }
# Calls waiting would be spoken and measured with the video.
if [ "$(sql "SELECT COUNT(*) FROM t_antri WHERE ket='1'")" != 0 ]; then
  echo "video_cpu: calls are waiting in t_antri (ket '1'); run it when none are" >&2
  exit 1
fi

# The program folder: everything of the real one but its videos.
mkdir -p "$WORK/program/Video"
for entry in "$BIN"/*; do
  [ "$(basename "$entry")" = Video ] || ln -s "$entry" "$WORK/program/"
done
# Long enough for the warm-up and the measurement; the board plays it over
# and over.
VIDEO="$WORK/program/Video/hd.mp4"
frames=$(((WARMUP + MEASURE + 15) * 25))
echo "video_cpu: generating $frames frames of 1280x720 at 25 fps (H.264)"
gst-launch-1.0 -q videotestsrc pattern=smpte horizontal-speed=4 num-buffers="$frames" \
  ! video/x-raw,width=1280,height=720,framerate=25/1 ! timeoverlay ! videoconvert \
  ! openh264enc bitrate=3000000 ! h264parse ! mp4mux ! filesink location="$VIDEO" 2> /dev/null

cat var/Display.ini > "$WORK/Display.ini"
printf '\n[paths]\nprogram_folder = %s\n\n[audio]\nsink = fakesink sync=true\n' "$WORK/program" >> "$WORK/Display.ini"

Xvfb "$XDISP" -screen 0 3840x2200x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
XVFB=$!
pids+=("$XVFB")
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${XDISP#:}" ] && break; sleep 0.1; done

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
percent() { awk -v a="$1" -v b="$2" -v t="$TICK" -v s="$3" 'BEGIN {printf "%.1f", (b - a) / t / s * 100}'; }

start_board() {
  sql "UPDATE t_display SET bungax=$1"
  DISPLAY="$XDISP" QT_QPA_PLATFORM=xcb DISPLAY_SETTINGS="$WORK/Display.ini" DISPLAY_MESSAGES=stderr \
    DISPLAY_LOCK_FILE="$WORK/Display.lock" "$BIN/Display" 2> "$WORK/board-$1.err" &
  BOARD=$!
  pids+=("$BOARD")
}

# gst-launch drawing the same file at the board window's size, moved below
# the board so that neither window hides the other.
start_gst() {
  DISPLAY="$XDISP" gst-launch-1.0 -q filesrc location="$VIDEO" ! qtdemux ! h264parse ! avdec_h264 \
    ! videoconvertscale add-borders=true ! "video/x-raw,width=$1,height=$2,pixel-aspect-ratio=1/1" \
    ! ximagesink > "$WORK/gst.log" 2>&1 &
  GST=$!
  pids+=("$GST")
  for _ in $(seq 1 50); do
    win="$(DISPLAY="$XDISP" xwininfo -root -children 2> /dev/null | awk -v g="$1x$2+" 'index($0, g) {print $1; exit}')"
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] && DISPLAY="$XDISP" xdotool windowmove "$win" 0 1100
}

# code, width and height of the board's video window (the player's size
# without its control strip).
runs=("2 881 481" "8 1505 929")
[ "$MEASURE" -gt 0 ] || runs=()
for run in "${runs[@]}"; do
  set -- $run
  start_board "$1"
  sleep 5 # the board's start
  start_gst "$2" "$3"
  sleep "$WARMUP"
  b0=$(cpu_ticks "$BOARD"); g0=$(cpu_ticks "$GST"); x0=$(cpu_ticks "$XVFB")
  sleep "$MEASURE"
  b1=$(cpu_ticks "$BOARD"); g1=$(cpu_ticks "$GST"); x1=$(cpu_ticks "$XVFB")
  DISPLAY="$XDISP" import -window root "$WORK/../video-bench-code$1.png" 2> /dev/null || true
  board=$(percent "$b0" "$b1" "$MEASURE"); gst=$(percent "$g0" "$g1" "$MEASURE"); x=$(percent "$x0" "$x1" "$MEASURE")
  echo "code $1 (video window $2x$3), ${MEASURE} s: board ${board} % of a core, gst-launch ${gst} %," \
    "ratio $(awk -v a="$board" -v b="$gst" 'BEGIN {printf "%.2f", a / b}'), Xvfb (both) ${x} %;" \
    "board resident $(rss_mb "$BOARD") MB"
  kill "$BOARD" "$GST"
  wait "$BOARD" "$GST" 2> /dev/null || true
done

if [ "$MEMORY_MINUTES" -gt 0 ]; then
  start_board 8
  sleep "$WARMUP" # the board's start
  echo "video_cpu: code 8 for $MEMORY_MINUTES minutes, resident memory each minute after its start (MB):"
  line=""
  c0=$(cpu_ticks "$BOARD")
  for minute in $(seq 0 "$MEMORY_MINUTES"); do
    [ "$minute" -gt 0 ] && sleep 60
    line="$line $(rss_mb "$BOARD")"
  done
  c1=$(cpu_ticks "$BOARD")
  echo "  $line"
  echo "  board CPU over the run: $(percent "$c0" "$c1" $((MEMORY_MINUTES * 60))) % of a core"
  grep -c "main thread blocked" "$WORK/board-8.err" | sed 's/^/  "main thread blocked" lines: /'
fi
