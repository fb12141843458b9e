#!/usr/bin/env bash
# Puts a spoken announcement set into the program folder's Sound/ when it has
# none, so that a new installation hears real calls. The recordings of a
# branch replace these files: a Sound/ with any WAV file is left alone. (The
# scheduled sounds, MP3 files, may be there before the set.)
set -euo pipefail
PROGRAM_FOLDER="${1:?usage: sample-sounds.sh <program folder>}"
source "$(dirname "${BASH_SOURCE[0]}")/program-folder.sh"
SOUND="$(in_program_folder "$PROGRAM_FOLDER" Sound)"
if has_file_ignoring_case "$SOUND" '*.wav'; then
  exit 0
fi
for tool in espeak-ng sox; do
  if ! command -v "$tool" > /dev/null; then
    echo "sample-sounds: $tool is not installed; no sounds generated" >&2
    exit 0
  fi
done
mkdir -p "$SOUND"
raw="$(mktemp --suffix=.wav)"
trap 'rm -f "$raw"' EXIT
# A call is seven or eight of these files played back to back, and the board
# does nothing else meanwhile: brisk speech with the silence before and after
# each file cut away (espeak-ng writes digital silence there) keeps a call to
# about 4 s.
say() {
  espeak-ng -v id -s 180 -w "$raw" "$2"
  sox "$raw" "$SOUND/$1.wav" silence 1 0.005 0.1% reverse silence 1 0.005 0.1% reverse
}
say "lanjut" "Perhatian"
say "Nomor Antrian" "Nomor antrian"
digits=(nol satu dua tiga empat lima enam tujuh delapan sembilan)
for d in 0 1 2 3 4 5 6 7 8 9; do say "$d" "${digits[$d]}"; done
# Category letters (quick-service boards) and counter letters.
for l in a b c d; do say "$l" "$l"; done
for l in A B C D E; do say "$l" "$l"; done
say "10" "sepuluh"
say "Teller" "silakan menuju teller"
say "CustomerService" "silakan menuju customer service"
echo "sample-sounds: generated an announcement set in $SOUND"
