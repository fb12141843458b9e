#!/usr/bin/env bash
# Checks that the folders of src/ import one way: a folder includes only its
# own headers and those of the folders below it, its CMake library links only
# the libraries below it, and every folder of src/ belongs to a layer.
#
#   check-layers.sh [SRC]       the tree (default: src/ beside this script)
#   check-layers.sh --self-test [COMPILER]
#                               proves that the check fails on each way of
#                               writing an upward include, on an upward link
#                               and on a folder in no layer, and that the
#                               include-path check (with COMPILER, default
#                               $CXX or c++) fails on an include path that
#                               reaches a folder above or misses its own
#   check-layers.sh --include-paths LIST COMPILER [SRC]
#                               asks the compiler, with each library's own
#                               include path (LIST: lines "folder dir|dir|..."
#                               that the build writes), whether it finds a
#                               header of a folder above: it must not, and it
#                               must find the library's own headers
#
# An include is followed the way the compiler follows it: a quoted one beside
# the including file first, then on the include path (src/); an angled one on
# the include path. So <boards/x.h>, "../boards/x.h" and "boards/x.h" all land
# in boards/, with or without blanks before and after the '#'.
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

SOURCES=(--include='*.h' --include='*.hh' --include='*.hpp' --include='*.hxx' --include='*.inl' --include='*.ipp'
  --include='*.tpp' --include='*.c' --include='*.cc' --include='*.cpp' --include='*.cxx')
# A preprocessor line that pulls in another file: '#' (or its digraph '%:'),
# blanks allowed before and after it.
DIRECTIVE='^[[:space:]]*(#|%:)[[:space:]]*(include|include_next|import)([^[:alnum:]_]|$)'

# The folder a CMake target belongs to.
folder_of_target() {
  case "$1" in
    scrollet) echo marquee ;;
    Display) echo app ;;
    display_*) echo "${1#display_}" ;;
    *) echo "" ;;
  esac
}

# A path with its "." and ".." steps taken, relative to src/; a path that
# leaves src/ keeps its leading "..".
normalize() {
  local -a out=()
  local part
  IFS=/ read -ra parts <<< "$1"
  for part in "${parts[@]}"; do
    case "$part" in
      '' | .) ;;
      ..) if [ "${#out[@]}" -gt 0 ] && [ "${out[-1]}" != .. ]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  echo "${out[*]}"
}

check() {
  local src="$1" bad=0 entry name line file where text arg kind inc from to target dir
  # Every folder of src/ is in a layer, and no code lies beside them.
  for entry in "$src"/*; do
    name="${entry##*/}"
    if [ -d "$entry" ]; then
      if [ -z "${RANK[$name]+x}" ]; then
        echo "layers: $entry is a folder of src/ in no layer; add it to LAYERS in scripts/check-layers.sh" >&2
        bad=1
      fi
    elif [ "$name" != CMakeLists.txt ]; then
      echo "layers: $entry lies in src/ itself, in no folder and so in no layer" >&2
      bad=1
    fi
  done

  while IFS= read -r line; do
    file="${line%%:*}"
    where="${line#*:}"
    where="$file:${where%%:*}"
    text="${line#*:}"
    text="${text#*:}"
    from="${file#"$src"/}"
    dir="${from%/*}"
    from="${from%%/*}"
    [ -n "${RANK[$from]+x}" ] || continue # a folder in no layer, reported above
    # What follows the directive word: "path", <path> or anything else.
    [[ "$text" =~ ^[[:space:]]*(#|%:)[[:space:]]*(include_next|include|import)[[:space:]]*(.*)$ ]]
    arg="${BASH_REMATCH[3]}"
    case "$arg" in
      \"*\"*) kind=quoted inc="${arg#\"}" inc="${inc%%\"*}" ;;
      \<*\>*) kind=angled inc="${arg#<}" inc="${inc%%>*}" ;;
      *)
        echo "layers: $where includes $arg, which the check cannot follow; name the header as \"folder/file.h\"" >&2
        bad=1
        continue
        ;;
    esac
    target=""
    if [ "$kind" = quoted ]; then
      target="$(normalize "$dir/$inc")"
      [ -e "$src/$target" ] || target=""
    fi
    [ -n "$target" ] || target="$(normalize "$inc")"
    if [ "${target%%/*}" = .. ]; then
      echo "layers: $where includes $inc, which lies outside src/" >&2
      bad=1
      continue
    fi
    to="${target%%/*}"
    [ "$to" != "$target" ] || continue # a header of the system or of Qt
    [ -n "${RANK[$to]+x}" ] || continue # a library's header, or a folder in no layer
    if [ "${RANK[$to]}" -gt "${RANK[$from]}" ]; then
      echo "layers: $where includes $inc, from $to, a folder above $from" >&2
      bad=1
    fi
  done < <(grep -rnE "${SOURCES[@]}" "$DIRECTIVE" "$src" || true)

  for dir in "${LAYERS[@]}"; do
    [ -d "$src/$dir" ] || continue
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

# The compiler's own answer: with a library's include path, does a header of
# a folder above it exist? Each folder is probed with one of its headers.
check_include_paths() {
  local list="$1" compiler="$2" src="$3" bad=0 folder dirs other probe tmp
  local -A header
  for folder in "${LAYERS[@]}"; do
    [ -d "$src/$folder" ] || continue
    probe="$(cd "$src" && find "$folder" -name '*.h' | sort | head -n 1)"
    [ -n "$probe" ] && header[$folder]="$probe"
  done
  [ -s "$list" ] || { echo "layers: $list lists no library" >&2; return 1; }
  tmp="$(mktemp -d)"
  while read -r folder dirs; do
    [ -n "${RANK[$folder]+x}" ] || { echo "layers: $list names $folder, a folder in no layer" >&2; bad=1; continue; }
    {
      if [ -n "${header[$folder]+x}" ]; then
        echo "#if !__has_include(\"${header[$folder]}\")"
        echo "#error \"does not reach its own header ${header[$folder]}\""
        echo "#endif"
      fi
      for other in "${LAYERS[@]}"; do
        [ "${RANK[$other]}" -gt "${RANK[$folder]}" ] && [ -n "${header[$other]+x}" ] || continue
        echo "#if __has_include(\"${header[$other]}\")"
        echo "#error \"reaches ${header[$other]} of $other, a folder above $folder\""
        echo "#endif"
      done
    } > "$tmp/probe.cpp"
    local -a flags=()
    IFS='|' read -ra parts <<< "$dirs"
    for d in "${parts[@]}"; do [ -n "$d" ] && flags+=("-I$d"); done
    if ! (cd "$tmp" && "$compiler" -std=c++20 -fsyntax-only "${flags[@]}" probe.cpp 2> "$tmp/errors"); then
      if grep -q 'error: #error' "$tmp/errors"; then
        sed -nE "s/.*error: #error \"(.*)\"$/layers: the include path of the $folder library \1/p" "$tmp/errors" >&2
      else
        echo "layers: $compiler could not read the include path of the $folder library:" >&2
        head -n 5 "$tmp/errors" >&2
      fi
      bad=1
    fi
  done < "$list"
  rm -rf "$tmp"
  return $bad
}

self_test() {
  local compiler="$1" tmp failed=0
  tmp=$(mktemp -d)
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'" EXIT
  # A tree of three layers, each with a header.
  fresh() {
    rm -rf "$tmp/src"
    mkdir -p "$tmp/src/database" "$tmp/src/boards" "$tmp/src/platform/db"
    echo '#pragma once' > "$tmp/src/boards/variants.h"
    echo '#pragma once' > "$tmp/src/database/shared.h"
    echo '#pragma once' > "$tmp/src/platform/db/db.h"
  }
  # Runs the check on the tree as it stands (or the command given after
  # the two words): "pass", or the line that it must write (a part of it).
  expect() {
    local what="$1" want="$2" got
    shift 2
    [ "$#" -gt 0 ] || set -- check "$tmp/src"
    if "$@" 2> "$tmp/out"; then got=pass; else got=fail; fi
    if [ "$want" = pass ] && [ "$got" = pass ]; then return; fi
    if [ "$want" != pass ] && [ "$got" = fail ] && grep -qF -- "$want" "$tmp/out"; then return; fi
    if [ "$want" = pass ]; then want="pass"; else want="fail with \"$want\""; fi
    echo "self-test: $what: the check should $want; it did $got" >&2
    sed 's/^/  /' "$tmp/out" >&2
    failed=1
  }
  # The lines of src/database/shared.cpp, what they are, what the check says.
  local upward='includes boards/variants.h, from boards, a folder above database'
  local -a cases=(
    '#include "boards/variants.h"' 'an upward include' "$upward"
    '#include <boards/variants.h>' 'an upward include in angle brackets' "$upward"
    '#include "../boards/variants.h"' 'an upward include by a relative path' 'includes ../boards/variants.h, from boards'
    '#  include "boards/variants.h"' 'an upward include with blanks after #' "$upward"
    '  #include "boards/variants.h"' 'an upward include with blanks before #' "$upward"
    $'\t%:\tinclude"boards/variants.h"' 'an upward include with tabs and the digraph %:' "$upward"
    '#include_next <boards/variants.h>' 'an upward include_next' "$upward"
    $'#define BOARD "boards/variants.h"\n#include BOARD' 'an include through a macro' 'includes BOARD, which the check cannot follow'
    '#include "../../tests/support/x.h"' 'an include of a file outside src/' 'which lies outside src/'
    $'#include "database/shared.h"\n#include <platform/db/db.h>\n#include <string>\n#include <QDate>'
    'its own folder, the folder below, the system and Qt' pass
    $'#include "../platform/db/db.h"\n  #  include "shared.h"' 'downward and own relative includes' pass
  )
  local i
  for ((i = 0; i < ${#cases[@]}; i += 3)); do
    fresh
    printf '%s\n' "${cases[i]}" > "$tmp/src/database/shared.cpp"
    expect "${cases[i + 1]}" "${cases[i + 2]}"
  done

  # A quoted include finds a header beside the including file first: there
  # "boards/variants.h" is database's own.
  fresh
  mkdir -p "$tmp/src/database/boards"
  echo '#pragma once' > "$tmp/src/database/boards/variants.h"
  echo '#include "boards/variants.h"' > "$tmp/src/database/shared.cpp"
  expect 'a header of the same path beside the including file' pass

  fresh
  mkdir -p "$tmp/src/extras"
  echo '#include "boards/variants.h"' > "$tmp/src/extras/extra.cpp"
  expect 'a folder in no layer' 'src/extras is a folder of src/ in no layer'
  fresh
  echo '#pragma once' > "$tmp/src/common.h"
  expect 'a header in src/ itself' 'common.h lies in src/ itself'
  fresh
  printf 'add_library(display_database STATIC shared.cpp)\ntarget_link_libraries(display_database PUBLIC\n  display_platform display_boards)\n' \
    > "$tmp/src/database/CMakeLists.txt"
  expect 'an upward link' 'links display_boards, from boards, a folder above database'

  # Include paths as the build lists them, one library a line. Roots that
  # hold platform alone, and platform with database, are what those two
  # libraries may be given; src/ itself holds boards too.
  fresh
  mkdir -p "$tmp/bottom" "$tmp/lower"
  cp -r "$tmp/src/platform" "$tmp/bottom/"
  cp -r "$tmp/src/platform" "$tmp/src/database" "$tmp/lower/"
  local -a paths=(
    "database $tmp/src" 'an include root that holds a folder above'
    'the include path of the database library reaches boards/variants.h of boards, a folder above database'
    "platform $tmp/bottom|$tmp/lower" 'a right root before a wrong one'
    'the include path of the platform library reaches database/shared.h of database, a folder above platform'
    "database $tmp/bottom|$tmp/src/database" 'a root inside its own folder, not above it'
    'the include path of the database library does not reach its own header database/shared.h'
    "extras $tmp/lower" 'a library of a folder in no layer' 'names extras, a folder in no layer'
    "platform $tmp/bottom/\ndatabase $tmp/lower\nboards $tmp/src" 'each library given what lies at and below it' pass
  )
  for ((i = 0; i < ${#paths[@]}; i += 3)); do
    printf '%b\n' "${paths[i]}" > "$tmp/list"
    expect "${paths[i + 1]}" "${paths[i + 2]}" check_include_paths "$tmp/list" "$compiler" "$tmp/src"
  done
  [ "$failed" = 0 ] || exit 1
  echo "self-test: upward includes in every spelling, upward links, folders in no layer and include paths that reach upward are caught"
}

case "${1:-}" in
  --self-test)
    self_test "${2:-${CXX:-c++}}"
    ;;
  --include-paths)
    src="${4:-$(dirname "$0")/../src}"
    check_include_paths "${2:?the list of include paths}" "${3:?the compiler}" "$src"
    echo "layers: no library finds a header of a folder above it on its include path"
    ;;
  *)
    src="${1:-$(dirname "$0")/../src}"
    src="${src%/}"
    check "$src"
    echo "layers: every folder of $src imports only the folders below it"
    ;;
esac
