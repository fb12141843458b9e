#!/usr/bin/env bash
# Puts a spoken announcement set into the program folder's Sound/ when it has
# none, so that a new installation hears real calls. The recordings of a
# branch replace these files.
set -euo pipefail
PROGRAM_FOLDER="${1:?usage: sample-sounds.sh <program folder>}"
SOUND="$PROGRAM_FOLDER/Sound"
if [ -d "$SOUND" ] && [ -n "$(ls -A "$SOUND" 2>/dev/null)" ]; then
  exit 0
fi
if ! command -v espeak-ng > /dev/null; then
  echo "sample-sounds: espeak-ng is not installed; no sounds generated" >&2
  exit 0
fi
mkdir -p "$SOUND"
say() { espeak-ng -v id -s 150 -w "$SOUND/$1.wav" "$2"; }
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
