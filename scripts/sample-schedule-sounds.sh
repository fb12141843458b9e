#!/usr/bin/env bash
# Puts the scheduled sounds (the jingle, the anthem and the weekday greetings)
# into the program folder's Sound/, each one only when the folder has no file
# of that name (in any letter case), so that a new installation hears them.
# A branch replaces them with its own recordings, which this never touches.
# Tunes are sine tones, greetings are spoken by espeak-ng after a chime; all
# are encoded by GStreamer's LAME encoder (gstreamer1.0-plugins-good).
set -euo pipefail
PROGRAM_FOLDER="${1:?usage: sample-schedule-sounds.sh <program folder>}"
source "$(dirname "${BASH_SOURCE[0]}")/program-folder.sh"
SOUND="$(in_program_folder "$PROGRAM_FOLDER" Sound)"
mkdir -p "$SOUND"
for tool in gst-launch-1.0 espeak-ng; do
  if ! command -v "$tool" > /dev/null; then
    echo "sample-schedule-sounds: $tool is not installed; no scheduled sounds generated" >&2
    exit 0
  fi
done
if ! gst-inspect-1.0 lamemp3enc > /dev/null 2>&1; then
  echo "sample-schedule-sounds: GStreamer has no MP3 encoder (lamemp3enc); no scheduled sounds generated" >&2
  exit 0
fi

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
CAPS="audio/x-raw,format=S16LE,rate=44100,channels=1"
ENCODE="audioconvert ! lamemp3enc target=bitrate bitrate=96 cbr=true"

missing() { ! has_file_ignoring_case "$SOUND" "$1"; }

# The pipeline branches of a tune: "frequency:tenths of a second" per note,
# 0 as the frequency for a rest.
tune_branches() {
  local note freq len
  for note in "$@"; do
    freq="${note%%:*}"; len="${note##*:}"
    if [ "$freq" = 0 ]; then
      echo "audiotestsrc wave=silence samplesperbuffer=4410 num-buffers=$len ! $CAPS ! c."
    else
      echo "audiotestsrc wave=sine freq=$freq volume=0.3 samplesperbuffer=4410 num-buffers=$len ! $CAPS ! c."
    fi
  done
}

# tune FILE NOTE...
tune() {
  local file="$1"; shift
  missing "$file" || return 0
  # shellcheck disable=SC2046 # each branch is split into its pipeline words
  gst-launch-1.0 -q concat name=c ! $ENCODE ! filesink location="$TMP/$file" $(tune_branches "$@")
  mv "$TMP/$file" "$SOUND/$file"
  generated+=("$file")
}

# greeting FILE TEXT: a chime, then the text spoken in Indonesian.
greeting() {
  local file="$1" text="$2"
  missing "$file" || return 0
  espeak-ng -v id -s 150 -w "$TMP/speech.wav" "$text"
  # shellcheck disable=SC2046
  gst-launch-1.0 -q concat name=c ! $ENCODE ! filesink location="$TMP/$file" \
    $(tune_branches 784:3 659:3 523:5 0:3) \
    filesrc location="$TMP/speech.wav" ! wavparse ! audioconvert ! audioresample ! "$CAPS" ! c.
  mv "$TMP/$file" "$SOUND/$file"
  generated+=("$file")
}

generated=()
tune song.mp3 523:3 659:3 784:3 1047:6 0:2 784:3 1047:9
tune MarsORQ.mp3 392:4 523:4 523:2 523:2 659:4 523:4 784:8 0:2 659:4 698:4 784:4 880:4 784:4 659:4 523:8 \
  0:2 587:4 659:4 698:4 784:4 880:2 784:2 698:4 659:4 587:4 523:12
greeting Siangy1.mp3 "Selamat siang, Bapak dan Ibu nasabah. Terima kasih atas kesabaran Anda menunggu."
greeting Siangx1.mp3 "Selamat siang. Kami siap melayani Anda dengan sepenuh hati."
greeting Siangy2.mp3 "Selamat siang. Layanan kami tetap berjalan selama jam istirahat."
greeting Siangx2.mp3 "Selamat siang. Silakan menunggu, nomor antrian Anda akan segera dipanggil."
greeting Sorey.mp3 "Selamat sore, Bapak dan Ibu nasabah. Terima kasih atas kunjungan Anda hari ini."
greeting Sorex.mp3 "Selamat sore. Terima kasih telah mempercayakan layanan perbankan Anda kepada kami."
greeting Sore-Jumat.mp3 "Selamat sore. Terima kasih atas kunjungan Anda, selamat berakhir pekan."
if [ "${#generated[@]}" -gt 0 ]; then
  echo "sample-schedule-sounds: generated ${generated[*]} in $SOUND"
fi
