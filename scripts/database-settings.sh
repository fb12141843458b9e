#!/usr/bin/env bash
# Gives the board's settings file the [database] lines of the local server:
#
#   database-settings.sh FILE PORT SOCKET
#
# A missing file is made with them. A file made before the first start (say,
# with only an [audio] section) gets them added at its end, so keys above its
# first section stay where they were; a file that has a [database] section is
# the user's and stays as it is. The file is read as the board reads it:
# UTF-8 or, with its byte-order mark, UTF-16 of either byte order (as Windows
# editors save "Unicode"), or without a mark and not UTF-8, Windows-1252 (as
# older Windows editors save), its lines ended by LF, CRLF or a CR alone. A
# file the board does not read (UTF-32, UTF-16 without its mark or not whole)
# is left as it is, with one line that says so. The lines added are written
# in the file's own encoding and line ends: ASCII lines appended to a UTF-16
# file would leave its end unreadable. They take the place of a NUL-filled end
# (as a power loss leaves a file), which the board does not read: after it
# they would be no end of the file. One line says what was done; nothing is
# said when the file is left as it is.
set -euo pipefail
if [ "$#" -ne 3 ]; then
  echo "usage: database-settings.sh FILE PORT SOCKET" >&2
  exit 2
fi
SETTINGS="$1" PORT="$2" SOCK="$3"
# The file holds passwords: what is written here is never readable by others,
# not even for a moment.
umask 077

if [ ! -e "$SETTINGS" ]; then
  printf '[database]\nserver = localhost\nport = %s\nsocket = %s\n' "$PORT" "$SOCK" > "$SETTINGS.new"
  chmod 600 "$SETTINGS.new"
  mv "$SETTINGS.new" "$SETTINGS"
  echo "database-settings: wrote $SETTINGS with this server's [database] lines"
  exit 0
fi

case "$(head -c 4 "$SETTINGS" | od -An -tx1 | tr -d ' \n')" in
  fffe0000 | 0000feff)
    echo "database-settings: $SETTINGS is UTF-32, which the board does not read; it is left as it is, without this server's [database] lines" >&2
    exit 0 ;;
  fffe*) encoding=UTF-16LE unit=2 ;;
  feff*) encoding=UTF-16BE unit=2 ;;
  *) encoding=UTF-8 unit=1 ;;
esac
body="$(mktemp)" text="$(mktemp)" lines="$(mktemp)"
trap 'rm -f "$body" "$text" "$lines"' EXIT

# The text without a NUL-filled end, as a power loss leaves a file: the NUL
# units it ends in (in UTF-16 two bytes each, the last character's own NULs
# kept; an odd count of UTF-16 bytes is not whole and keeps them all). The
# board cuts off the same end. Each byte but a NUL is an x and each NUL a
# line end, of which $(...) drops those at the end: what is left is as long
# as the text before them.
size="$(wc -c < "$SETTINGS")"
marks="$(LC_ALL=C tr -c '\000' x < "$SETTINGS" | tr '\000' '\n')"
end="$(( (${#marks} + unit - 1) / unit * unit ))"
if [ "$end" -gt "$size" ] || [ $((size % unit)) -ne 0 ]; then
  end="$size"
fi
head -c "$end" "$SETTINGS" > "$body"
nul_end=""
if [ "$end" -lt "$size" ]; then
  nul_end=" in place of the $((size - end)) NUL bytes it ended in"
fi

# The file's text in UTF-8 (a UTF-16 file's mark becomes UTF-8's).
name="$encoding"
if [ "$encoding" = UTF-8 ]; then
  # UTF-16 without its mark: a NUL beside every letter of ASCII text. A stray
  # NUL or two in a UTF-8 file are the board's to name. The board draws the
  # same line (at least one byte in four a NUL) and does not read such a file.
  nuls="$(tr -cd '\000' < "$body" | wc -c)"
  if [ "$((nuls * 4))" -ge "$end" ] && [ "$nuls" -gt 0 ]; then
    echo "database-settings: $SETTINGS is largely NUL bytes without a byte-order mark (UTF-16 without its mark?); it is left as it is, without this server's [database] lines" >&2
    exit 0
  fi
  # A file without a mark that is not UTF-8 is in the ANSI code page of an
  # older Windows editor, as the board reads it; one with UTF-8's mark stays
  # UTF-8.
  if ! iconv -f UTF-8 -t UTF-8 "$body" > /dev/null 2>&1 &&
     [ "$(head -c 3 "$body" | od -An -tx1 | tr -d ' \n')" != efbbbf ]; then
    encoding=WINDOWS-1252 name=Windows-1252
  fi
  cp "$body" "$text"
elif ! iconv -f "$encoding" -t UTF-8 "$body" > "$text" 2> /dev/null; then
  echo "database-settings: $SETTINGS is no valid $encoding; it is left as it is, without this server's [database] lines" >&2
  exit 0
fi

if LC_ALL=C grep -Eq $'^(\xEF\xBB\xBF)?[[:space:]]*\\[[[:space:]]*database[[:space:]]*\\]' < <(tr '\r' '\n' < "$text"); then
  exit 0
fi

crs="$(tr -cd '\r' < "$text" | wc -c)"
lfs="$(tr -cd '\n' < "$text" | wc -c)"
if [ "$crs" -gt 0 ] && [ "$lfs" -eq 0 ]; then
  eol=$'\r' ends=CR
elif [ "$crs" -gt 0 ]; then
  eol=$'\r\n' ends=CRLF
else
  eol=$'\n' ends=LF
fi
if ! printf '%s[database]%sserver = localhost%sport = %s%ssocket = %s%s' \
     "$eol" "$eol" "$eol" "$PORT" "$eol" "$SOCK" "$eol" | iconv -f UTF-8 -t "$encoding" > "$lines" 2> /dev/null; then
  echo "database-settings: $SETTINGS is left as it is, without this server's [database] lines: its $name cannot write the socket $SOCK" >&2
  exit 0
fi
cat "$body" "$lines" > "$SETTINGS.new"
chmod 600 "$SETTINGS.new"
mv "$SETTINGS.new" "$SETTINGS"
echo "database-settings: added this server's [database] lines at the end of $SETTINGS, in its $name and $ends line ends$nul_end"
