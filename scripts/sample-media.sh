#!/usr/bin/env bash
# Videos and the logo belong to each installation. When the program folder
# has none, this puts a small generated video and logo there so that a new
# board shows something: Video/contoh.avi, image/Copy of logo.png,
# image/logo.png and the ticket's image/logo_tiket.png. Files already there
# are left alone. The video lasts two minutes, as a branch's own clips do: a
# video that ends stands on its last frame until the board's thread is free
# to start the next, and a busy hall's announcements keep that thread busy.
set -euo pipefail
folder="${1:?usage: sample-media.sh <program folder>}"
source "$(dirname "${BASH_SOURCE[0]}")/program-folder.sh"
video="$(in_program_folder "$folder" Video)"
image="$(in_program_folder "$folder" image)"
mkdir -p "$video" "$image"

has_video=false
for f in "$video"/*; do
  case "$f" in *.dat|*.mov|*.mp4|*mpeg|*.avi) [ -f "$f" ] && has_video=true ;; esac
done
if ! $has_video; then
  gst-launch-1.0 -q videotestsrc num-buffers=1800 pattern=ball \
    ! video/x-raw,width=320,height=180,framerate=15/1 ! avenc_mpeg4 bitrate=200000 ! avimux \
    ! filesink location="$video/contoh.avi"
fi

logo() {
  [ -e "$1" ] && return 0
  gst-launch-1.0 -q videotestsrc num-buffers=1 pattern="${3:-smpte75}" \
    ! video/x-raw,width="${2%x*}",height="${2#*x}" ! pngenc ! filesink location="$1"
}
# The boards look for the folder and the names without regard to case.
if ! has_file_ignoring_case "$image" 'copy of logo.png'; then
  logo "$image/Copy of logo.png" 160x80
fi
if ! has_file_ignoring_case "$image" 'logo.png'; then
  logo "$image/logo.png" 160x80
fi
# The ticket's logo: a square in grey, as a receipt printer prints it.
if ! has_file_ignoring_case "$image" 'logo_tiket.png'; then
  logo "$image/logo_tiket.png" 96x96 circular
fi
