#!/usr/bin/env bash
# Checks that the folders of src/ import one way: a folder includes only its
# own headers and those of the folders below it, and its CMake library links
# only the libraries below it. Usage: check-layers.sh [SRC]  (default: src/
# beside this script); check-layers.sh --self-test proves that the check fails
# on a tree with an upward include and on one with an upward link.
set -euo pipefail

# From the bottom. Folders on one line form one layer of the design; within a
# layer the order is the order of their libraries.
LAYERS=(
  platform
  settings database marquee
  startup services calls
  boards
  panels
  app
)
declare -A RANK
for i in "${!LAYERS[@]}"; do RANK[${LAYERS[$i]}]=$i; done

# The folder a CMake target belongs to.
folder_of_target() {
  case "$1" in
    scrollet) echo marquee ;;
    Display) echo app ;;
    display_*) echo "${1#display_}" ;;
    *) echo "" ;;
  esac
}

check() {
  local src="$1" bad=0 dir file line target inc to
  for dir in "${LAYERS[@]}"; do
    [ -d "$src/$dir" ] || continue
    while IFS= read -r line; do
      file="${line%%:*}"
      inc="${line#*#include \"}"
      inc="${inc%%\"*}"
      to="${inc%%/*}"
      [ "$to" = "$inc" ] && continue # a header of the system or of Qt
      [ -n "${RANK[$to]+x}" ] || continue
      if [ "${RANK[$to]}" -gt "${RANK[$dir]}" ]; then
        echo "layers: $file includes $inc, from $to, a folder above $dir" >&2
        bad=1
      fi
    done < <(grep -rn --include='*.cpp' --include='*.h' '^#include "' "$src/$dir" || true)
    while IFS= read -r file; do
      for target in $(awk '/target_link_libraries\(/ { on = 1 } on { print } on && /\)/ { on = 0 }' "$file" |
        tr ' ()' '\n\n\n' | grep -E '^(display_|scrollet$)' || true); do
        to=$(folder_of_target "$target")
        [ -n "$to" ] && [ -n "${RANK[$to]+x}" ] || continue
        if [ "${RANK[$to]}" -gt "${RANK[$dir]}" ]; then
          echo "layers: $file links $target, from $to, a folder above $dir" >&2
          bad=1
        fi
      done
    done < <(find "$src/$dir" -name CMakeLists.txt)
  done
  return $bad
}

if [ "${1:-}" = "--self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/database" "$tmp/boards"
  echo '#include "boards/boardform.h"' > "$tmp/database/shared.cpp"
  if check "$tmp" 2>/dev/null; then echo "self-test: an upward include passed" >&2; exit 1; fi
  echo '#include "platform/db/db.h"' > "$tmp/database/shared.cpp"
  check "$tmp" || { echo "self-test: a downward include failed" >&2; exit 1; }
  printf 'add_library(display_database STATIC shared.cpp)\ntarget_link_libraries(display_database PUBLIC\n  display_platform display_boards)\n' \
    > "$tmp/database/CMakeLists.txt"
  if check "$tmp" 2>/dev/null; then echo "self-test: an upward link passed" >&2; exit 1; fi
  echo "self-test: upward includes and links are caught"
  exit 0
fi

src="${1:-$(dirname "$0")/../src}"
check "$src"
echo "layers: every folder of $src imports only the folders below it"
