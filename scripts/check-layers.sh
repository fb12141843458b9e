#!/usr/bin/env bash
# Checks that the folders of src/ import one way, from what the compiler
# really read, on a built tree: every object of every target (src/, tests/,
# bench/) includes only headers of its own folder and of the folders of the
# libraries it links, directly or through what they link; a library of src/
# links, and compiles, only what lies below it, whatever way it came there;
# every target of src/ is added in its folder, every folder of src/ belongs
# to a layer (but a hidden one that holds no code), no code lies in src/
# itself, and src/ holds no symbolic link but an editor's lock link.
#
#   check-layers.sh [BUILD]     the build folder (default: build/ beside
#                               scripts/), built with Ninja
#   check-layers.sh --self-test [CMAKE [NINJA [COMPILER]]]
#                               builds a small tree that writes includes in
#                               the ways that fool a reader of the text, and
#                               links in the ways that a reader of one
#                               property misses, and proves that the check
#                               judges each as the compiler and CMake do
#
# What an object included is Ninja's record of the compiler's dependency
# output (ninja -t deps): whatever the spelling (a comment, #if 0, a line
# splice, a macro, a byte-order mark, a relative path, "..", a file included
# by a file), only what the compiler opened counts. Each header is placed in
# its folder by its real path. What each target links is what the build
# links: the link lines of build.ninja (a library by its probe, which
# scripts/layers.cmake adds), each library file, -l name and object on them
# taken back to its target, and each object to its source's folder; to these
# layer-targets.txt, which scripts/layers.cmake has CMake write into the
# build, adds the links its properties name under any condition. A record
# older than the files it names, and a build.ninja older than a file CMake
# read, are refused: build first.
set -euo pipefail
# A folder or file whose name starts with a dot is no less part of src/.
shopt -s nullglob dotglob
# Paths are compared byte by byte, under any locale.
export LC_ALL=C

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

die() {
  echo "layers: $*" >&2
  exit 1
}

# An editor's lock link: while a file has unsaved changes Emacs keeps a link
# ".#<name>" beside it that points nowhere. Nothing can read through it.
lock_link() { [[ "${1##*/}" == .#* && -L "$1" && ! -e "$1" ]]; }

# Code by its name: what a compiler would read as C or C++.
SOURCE_NAME='\.(c|cc|cpp|cxx|c\+\+|cppm|ixx|h|hh|hpp|hxx|h\+\+|inc|inl|ipp|tcc|tpp)$'

# The folders of src/: each in a layer, no code beside them, no link among them.
check_tree() {
  local root="$1" src="$1/src" bad=0 entry name layer link code
  for entry in "$src"/*; do
    name="${entry##*/}"
    if lock_link "$entry"; then
      continue
    elif [ -d "$entry" ]; then
      for layer in "${LAYERS[@]}"; do [ "$layer" != "$name" ] || continue 2; done
      if [[ "$name" != .* ]]; then
        echo "layers: src/$name is a folder of src/ in no layer; add it to LAYERS in scripts/check-layers.sh" >&2
        bad=1
        continue
      fi
      # A hidden folder is an editor's or a tool's (.vscode/), never a layer:
      # it passes while it holds no code, as a file of no code does.
      code="$(find "$entry" -type f -regextype posix-extended -iregex ".*$SOURCE_NAME" -print -quit)"
      if [ -n "$code" ]; then
        echo "layers: src/$name is a hidden folder, in no layer, and holds code (${code#"$root"/}): move the code into the folder of its layer" >&2
        bad=1
      fi
    elif [[ "${name,,}" =~ $SOURCE_NAME ]]; then
      echo "layers: src/$name lies in src/ itself, in no folder and so in no layer" >&2
      bad=1
    fi
  done
  # A header reached through a link would belong to two folders at once.
  while IFS= read -r -d '' link; do
    lock_link "$link" && continue
    echo "layers: ${link#"$root"/} is a symbolic link (to $(readlink "$link")); src/ holds no links" >&2
    bad=1
  done < <(find "$src" -type l -print0)
  return $bad
}

check() {
  local build="$1" root="" generator="" ninja="" tmp bad=0 key value
  [ -f "$build/CMakeCache.txt" ] || die "$build is no CMake build folder (it has no CMakeCache.txt)"
  build="$(cd "$build" && pwd -P)"
  while IFS='=' read -r key value; do
    case "$key" in
      CMAKE_HOME_DIRECTORY) root="$value" ;;
      CMAKE_GENERATOR) generator="$value" ;;
      CMAKE_MAKE_PROGRAM) ninja="$value" ;;
    esac
  done < <(sed -n 's/^\(CMAKE_HOME_DIRECTORY\|CMAKE_GENERATOR\|CMAKE_MAKE_PROGRAM\):[A-Z]*=/\1=/p' "$build/CMakeCache.txt")
  root="$(cd "$root" && pwd -P)" || die "$build was configured from $root, which is gone"
  [ "$generator" = Ninja ] ||
    die "$build is built by \"$generator\"; the check reads Ninja's record of what each object included: configure it with -G Ninja"
  [ -f "$build/layer-targets.txt" ] || die "$build has no layer-targets.txt: the top CMakeLists.txt calls display_write_layer_targets()"
  [ -f "$build/compile_commands.json" ] || die "$build has no compile_commands.json: the project sets CMAKE_EXPORT_COMPILE_COMMANDS"

  check_tree "$root" || bad=1

  # What build.ninja says of the targets holds only while no file that CMake
  # read to write it has changed since: a build configured before a
  # CMakeLists.txt changed is refused, as one compiled before a source did.
  local read_by_cmake file changed=()
  mapfile -t read_by_cmake < <(awk '$1 == "build" && $2 == "build.ninja:" && $3 == "RERUN_CMAKE" {
      for (i = 4; i <= NF && $i != "|"; i++) {}
      for (i++; i <= NF && $i != "||"; i++) print $i
    }' "$build/build.ninja")
  for file in "${read_by_cmake[@]}"; do
    [[ "$file" == /* ]] || file="$build/$file"
    if [ ! -e "$file" ]; then
      changed+=("${file#"$root"/} is gone")
    elif [ "$file" -nt "$build/build.ninja" ]; then
      changed+=("${file#"$root"/} changed")
    fi
  done
  if [ "${#changed[@]}" -gt 0 ]; then
    echo "layers: ${changed[0]} since $1/build.ninja was written$([ "${#changed[@]}" = 1 ] ||
      echo " (and $((${#changed[@]} - 1)) more of the files CMake read)"): run cmake --build $1 first; the check judges what the build links" >&2
    return 1
  fi

  tmp="$(mktemp -d)"
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'" EXIT
  # Every compile of compile_commands.json, its object and its source, into
  # objects. Then what the build really links and compiles, from build.ninja:
  # for each link step (an executable, a library, a probe of layers.cmake)
  # every word of its inputs and link lines that may name a file (a library,
  # an object, a folder searched with -L, a library named with -l), and for
  # each compile its object and source; one line each: the step's output,
  # the kind of word, the word. Every path named there, and the files of
  # layer-targets.txt, also go to the list of paths below.
  awk -F '\t' -v objects="$tmp/objects" -v paths="$tmp/step-paths" '
    function unquote(s) { sub(/^[^:]*: *"/, "", s); sub(/",? *$/, "", s); gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
    function unescape(s) { gsub(/\001/, "$", s); gsub(/\002/, " ", s); gsub(/\003/, ":", s); return s }
    function item(kind, value) {
      if (value == "") return
      print unescape(out) "\t" kind "\t" unescape(value)
      print unescape(out) > paths
      print unescape(value) > paths
    }
    FILENAME == ARGV[1] {           # compile_commands.json
      if (/^  "command": / && match($0, / -o [^ ]+/)) object = substr($0, RSTART + 4, RLENGTH - 4)
      else if (/^  "output": /) object = unquote($0)
      else if (/^  "file": /) file = unquote($0)
      else if (/^}/) { print object "\t" file > objects; print file > paths; object = file = "" }
      next
    }
    FILENAME == ARGV[2] {           # layer-targets.txt: the probes and the files
      if ($4 != "") print $4 > paths
      n = split($5, f, ";")
      for (i = 1; i <= n; i++) print f[i] > paths
      next
    }
    function word(w,   parts, n, i, p) {
      if (substr(w, 1, 4) == "-Wl,") n = split(substr(w, 5), parts, ",")
      else { n = 1; parts[1] = w }
      for (i = 1; i <= n; i++) {
        p = parts[i]
        if (p ~ /^-L/) item("L", substr(p, 3))
        else if (p ~ /^-l:/) item("l:", substr(p, 4))
        else if (p ~ /^-l/) item("l", substr(p, 3))
        else if (p ~ /^-[^=]*=/) { sub(/^[^=]*=/, "", p); item("file", p) }
        else if (p !~ /^-/) item("file", p)
      }
    }
    {
      line = $0
      # A line ending in an odd number of $ goes on on the next one.
      while (match(line, /\$+$/) && RLENGTH % 2 == 1 && (getline more) > 0) {
        sub(/^ +/, "", more); line = substr(line, 1, length(line) - 1) more
      }
      gsub(/\$\$/, "\001", line); gsub(/\$ /, "\002", line); gsub(/\$:/, "\003", line)
    }
    line ~ /^build / {
      step = ""
      colon = index(line, ":")
      split(substr(line, 7, colon - 7), outs, " ")
      out = outs[1]
      n = split(substr(line, colon + 1), w, " ")
      rule = w[1]
      if (rule ~ /_LINKER__/) {
        step = "link"
        for (i = 2; i <= n && w[i] != "|" && w[i] != "||"; i++) word(w[i])
      } else if (rule ~ /_COMPILER__/) {
        item("source", w[2])
      }
      next
    }
    step == "link" && line ~ /^  (LINK_LIBRARIES|LINK_FLAGS|LINK_PATH) = / {
      sub(/^  [A-Z_]+ = /, "", line)
      n = split(line, w, " ")
      for (i = 1; i <= n; i++) word(w[i])
      next
    }
    line !~ /^  / { step = "" }
  ' "$build/compile_commands.json" "$build/layer-targets.txt" "$build/build.ninja" > "$tmp/steps"
  "$ninja" -C "$build" -t deps > "$tmp/deps"
  # Each file named anywhere here, as written, once, with its real path and
  # its time.
  awk 'FILENAME == ARGV[1] || sub(/^    /, "") { if (!seen[$0]++) print }' "$tmp/step-paths" "$tmp/deps" > "$tmp/paths"
  (
    cd "$build"
    xargs -r -d '\n' -a "$tmp/paths" realpath -m -- > "$tmp/real"
    xargs -r -d '\n' -a "$tmp/paths" stat --printf '%Y %.9Y\t%n\n' -- > "$tmp/times" 2> /dev/null || true
  )
  paste "$tmp/paths" "$tmp/real" > "$tmp/files"

  awk -F '\t' -v root="$root" -v build="$build" -v layers="${LAYERS[*]}" -v BUILD_HINT="$1" '
    function under(path, dir) { return index(path, dir "/") == 1 }
    function shown(path) { return under(path, root) ? substr(path, length(root) + 2) : path }
    # Is time a (seconds and nanoseconds) later than the record b (nanoseconds)?
    function later(a, b,   s, n) {
      split(a, s, " "); n = s[2]; sub(/^[0-9]*\./, "", n)
      if (s[1] != substr(b, 1, length(b) - 9)) return s[1] + 0 > substr(b, 1, length(b) - 9) + 0
      return n + 0 > substr(b, length(b) - 8) + 0
    }
    function problem(line) { print "layers: " line > "/dev/stderr"; bad = 1 }
    # The first folder of src/ that holds path, "" for one in src/ itself or
    # outside src/.
    function folder_of(path,   g) {
      if (!under(path, root "/src")) return ""
      g = substr(path, length(root) + 6)
      if (index(g, "/") == 0) return ""
      sub(/\/.*/, "", g)
      return g
    }
    # Is folder g, of src/, above the folder of target t?
    function above(g, t) { return (g in rank) && (folder[t] in rank) && rank[g] > rank[folder[t]] }
    # Target t links target v, as the build links it.
    function linked(t, v) { if (v != t && !((t, v) in really)) { really[t, v] = 1; real_links[t, ++nreal[t]] = v } }
    # Does t link v only through another target w that it links? A link
    # line holds everything a library brings along: each link is said where
    # it is made, not again at every target that links that one. v comes
    # through w when w links v and v does not link w. In a cycle (an upward
    # link to a library that links everything below it) v comes through w
    # when w lies in a folder below that of t, where the link is said, or
    # above that of v: the highest of the cycle stands for it.
    function through(t, v,   j, w) {
      for (j = 1; j <= nreal[t]; j++) {
        w = real_links[t, j]
        if (w == v || !((w, v) in really)) continue
        if (!((v, w) in really)) return 1
        if ((w in inside) && (folder[w] in rank) && (folder[t] in rank) && rank[folder[w]] < rank[folder[t]]) return 1
        if ((w in inside) && (folder[w] in rank) && (folder[v] in rank) && rank[folder[w]] > rank[folder[v]]) return 1
      }
      return 0
    }
    BEGIN {
      n = split(layers, order, " ")
      for (i = 1; i <= n; i++) rank[order[i]] = i
    }
    FILENAME == ARGV[1] {           # layer-targets.txt
      t = $1
      targets[++ntargets] = t
      if ($2 == root "/src") {
        # Added by src/CMakeLists.txt itself: a target of no folder would
        # link and open up whatever it likes.
        problem(t " is added by src/CMakeLists.txt, in no folder of src/ and so in no layer; add it in the CMakeLists.txt of its folder")
        inside[t] = 1; refused[t] = 1; folder[t] = ""
      } else if (under($2, root "/src")) {
        inside[t] = 1
        folder[t] = substr($2, length(root) + 6); sub(/\/.*/, "", folder[t])
      } else {
        folder[t] = $2 == root ? "." : shown($2)
      }
      bin = $3
      prefix[t] = (bin == build ? "" : substr(bin, length(build) + 2) "/") "CMakeFiles/" t ".dir/"
      probe[t] = $4
      owned[t] = $5
      for (i = 6; i <= NF; i++) if ($i != "") links[t, ++nlinks[t]] = $i
      next
    }
    FILENAME == ARGV[2] { object[++nobjects] = $1; source[$1] = $2; next }   # the compiles
    FILENAME == ARGV[3] { real[$1] = $2; next }                              # path -> real path
    FILENAME == ARGV[4] { times[$2] = $1; next }                             # path -> time
    FILENAME == ARGV[5] { step[++nsteps] = $1; kind[nsteps] = $2; word[nsteps] = $3; next }  # build.ninja
    {                                                                        # ninja -t deps
      if (match($0, /: #deps [0-9]+, deps mtime [0-9]+ \((VALID|STALE)\)$/)) {
        current = substr($0, 1, RSTART - 1)
        split(substr($0, RSTART), w, " ")
        recorded[current] = w[6]
        if ($0 ~ /STALE\)$/) stale[current] = 1
      } else if (substr($0, 1, 4) == "    ") {
        deps[current, ++ndeps[current]] = substr($0, 5)
      }
    }
    END {
      # The steps of build.ninja by their targets (their own files and their
      # probes), and the targets by their files.
      for (k = 1; k <= ntargets; k++) {
        t = targets[k]
        if (probe[t] != "") owner[real[probe[t]]] = t
        n = split(owned[t], f, ";")
        for (i = 1; i <= n; i++) { owner[real[f[i]]] = t; file_of[real[f[i]]] = t }
      }
      for (k = 1; k <= nsteps; k++)
        if (kind[k] == "source") compiled_from[real[step[k]]] = real[word[k]]
        else if (kind[k] == "L") searched[real[step[k]], ++nsearched[real[step[k]]]] = real[word[k]]
      for (k = 1; k <= nsteps; k++) {
        s = real[step[k]]
        if (!(s in owner) || kind[k] == "source" || kind[k] == "L") continue
        t = owner[s]
        if (kind[k] == "file") {
          r = real[word[k]]
          if (r in file_of) linked(t, file_of[r])
          else if (r in compiled_from) compiles[t, ++ncompiles[t]] = compiled_from[r]
          continue
        }
        # A library by its name, in the folders the step searches.
        for (i = 1; i <= nsearched[s]; i++) {
          d = searched[s, i]
          if (kind[k] == "l:") { if ((d "/" word[k]) in file_of) linked(t, file_of[d "/" word[k]]) }
          else if ((d "/lib" word[k] ".so") in file_of) linked(t, file_of[d "/lib" word[k] ".so"])
          else if ((d "/lib" word[k] ".a") in file_of) linked(t, file_of[d "/lib" word[k] ".a"])
        }
      }

      # What each target reaches: its own folder and those of every project
      # target it links, directly or through what they link, as its
      # properties say or as the build links it.
      for (k = 1; k <= ntargets; k++) {
        t = targets[k]
        split("", seen); top = 0; stack[++top] = t; seen[t] = 1
        while (top > 0) {
          u = stack[top--]
          if (u in inside) reach[t, folder[u]] = 1
          for (i = 1; i <= nlinks[u] + nreal[u]; i++) {
            v = i <= nlinks[u] ? links[u, i] : real_links[u, i - nlinks[u]]
            if ((v in folder) && !(v in seen)) { seen[v] = 1; stack[++top] = v }
          }
        }
        if (!(t in inside) || (t in refused)) continue
        # A library of src/ links only libraries below it, and compiles only
        # sources of its own folder and those below it.
        split("", said_link)
        for (i = 1; i <= nlinks[t] + nreal[t]; i++) {
          v = i <= nlinks[t] ? links[t, i] : real_links[t, i - nlinks[t]]
          if (!(v in folder) || (v in said_link) || (i > nlinks[t] && through(t, v))) continue
          said_link[v] = 1
          if (!(v in inside))
            problem(t " of src/" folder[t] " links " v ", from " folder[v] ", outside src/")
          else if (above(folder[v], t))
            problem(t " of src/" folder[t] " links " v ", from " folder[v] ", a folder above " folder[t])
        }
        for (i = 1; i <= ncompiles[t]; i++) {
          r = compiles[t, i]
          if (under(r, build) || ((t, r) in said_compile)) continue      # made by the build (moc)
          said_compile[t, r] = 1
          g = folder_of(r)
          if (g != "" && above(g, t))
            problem(t " of src/" folder[t] " compiles " shown(r) ", from " g ", a folder above " folder[t])
          else if (!under(r, root "/src") && under(r, root))
            problem(t " of src/" folder[t] " compiles " shown(r) ", which lies outside src/")
        }
      }

      for (k = 1; k <= nobjects; k++) {
        o = object[k]
        t = ""
        for (j = 1; j <= ntargets; j++)
          if (index(o, prefix[targets[j]]) == 1 && length(prefix[targets[j]]) > length(prefix[t])) t = targets[j]
        if (t == "") { problem(o " belongs to no target of layer-targets.txt"); continue }
        if (t in refused) continue                          # said above
        file = shown(real[source[o]])
        # A record older than a file it names says nothing of that file now.
        old = ""
        if (!(o in recorded) || (o in stale)) old = o " has no record of what it included"
        for (i = 1; old == "" && i <= ndeps[o]; i++) {
          d = deps[o, i]
          if (!(d in times)) old = shown(real[d]) " is gone since " o " was compiled"
          else if (later(times[d], recorded[o])) old = shown(real[d]) " changed after " o " was compiled"
        }
        if (old != "") { if (!unbuilt++) first = old; continue }
        # The folder of the source itself: a source compiled into a library
        # of another folder is said above, once, not at each of its includes.
        own = folder_of(real[source[o]])
        for (i = 1; i <= ndeps[o]; i++) {
          r = real[deps[o, i]]
          if (under(r, build)) continue                     # made by the build (moc)
          if (r == real[source[o]]) continue                # the source itself: in its own place
          header = shown(r)
          if (under(r, root "/src")) {
            g = folder_of(r)
            if (g == "") {
              why = "which lies in src/ itself, in no folder"
            } else {
              if (!(g in rank) || ((t, g) in reach) || g == own) continue # a folder in no layer: said above
              if ((t in inside) && above(g, t))
                why = "a folder above " folder[t]
              else
                why = "which " t " of " folder[t] " does not link"
            }
          } else if (under(r, root) && (t in inside)) {
            g = ""; why = "which lies outside src/"
          } else {
            continue                                        # the system, Qt, tests and benchmarks
          }
          if ((file, header) in said) continue
          said[file, header] = 1
          problem(file " includes " header (g == "" ? ", " : ", from " g ", ") why)
        }
        checked++
      }
      if (unbuilt)
        problem(unbuilt " of " nobjects " objects are not as the tree is now (" first "): run cmake --build " \
                BUILD_HINT " first; the check judges what the compiler read")
      if (!bad && checked == 0) problem(BUILD_HINT " holds no compiled object")
      if (!bad) print "layers: " checked " objects include only their own folder and the folders their targets link; every library of src/ links and compiles only what lies below it"
      exit bad
    }
  ' "$build/layer-targets.txt" "$tmp/objects" "$tmp/files" "$tmp/times" "$tmp/steps" "$tmp/deps" || bad=1
  return $bad
}

self_test() {
  local cmake="$1" ninja="$2" compiler="$3" here tmp fx failed=0 i
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  tmp="$(mktemp -d)"
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'" EXIT
  fx="$tmp/fixture"

  # Files given as text: a line "=== path" starts a file, "=== path -> target"
  # makes a symbolic link; each line goes through printf %b, so that \\ is a
  # backslash and \xEF a byte.
  write() {
    local path="" line dir
    while IFS= read -r line; do
      if [[ "$line" == "=== "* ]]; then
        path="${line#=== }"
        dir="$fx/${path%% -> *}"
        dir="${dir%/*}"
        [ -d "$dir" ] || mkdir -p "$dir"
        if [[ "$path" == *" -> "* ]]; then
          ln -s "${path#* -> }" "$fx/${path%% -> *}"
          path=""
        else
          : > "$fx/$path"
        fi
      elif [ -n "$path" ]; then
        printf '%b\n' "$line" >> "$fx/$path"
      fi
    done <<< "$1"
  }

  # Five folders in a chain of libraries, a benchmark and a test that link
  # calls; each file includes what it may. The database library compiles
  # every .cpp of its folder, one file for each way of writing an include.
  local base
  base="=== CMakeLists.txt
cmake_minimum_required(VERSION 3.25)
project(LayerFixture LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include(\"$here/sources.cmake\")
add_subdirectory(src)
add_subdirectory(tests)
add_subdirectory(bench)
include(\"$here/layers.cmake\")
display_write_layer_targets()
=== src/CMakeLists.txt
foreach(folder ${LAYERS[*]})
  if(EXISTS \${CMAKE_CURRENT_SOURCE_DIR}/\${folder}/CMakeLists.txt)
    add_subdirectory(\${folder})
  endif()
endforeach()
=== src/platform/CMakeLists.txt
add_library(display_platform STATIC val.cpp)
target_include_directories(display_platform PUBLIC \${PROJECT_SOURCE_DIR}/src)
=== src/platform/val.h
#pragma once
=== src/platform/val.cpp
#include \"platform/val.h\"
=== src/database/CMakeLists.txt
display_glob(sources *.cpp)
add_library(display_database STATIC \${sources})
target_link_libraries(display_database PUBLIC display_platform)
=== src/database/shared.h
#pragma once
#include \"platform/val.h\"
=== src/database/shared.cpp
#include \"database/shared.h\"
#include <climits>
=== src/calls/CMakeLists.txt
add_library(display_calls STATIC engine.cpp)
target_link_libraries(display_calls PUBLIC display_database)
=== src/calls/engine.h
#pragma once
=== src/calls/engine.cpp
#include \"calls/engine.h\"
#include \"../database/shared.h\"
=== src/boards/CMakeLists.txt
add_library(display_boards STATIC layout.cpp)
target_link_libraries(display_boards PUBLIC display_calls)
=== src/boards/layout.h
#pragma once
=== src/boards/layout.cpp
#include \"boards/layout.h\"
=== src/panels/CMakeLists.txt
add_library(display_panels STATIC clock.cpp)
target_link_libraries(display_panels PUBLIC display_boards)
=== src/panels/clock.h
#pragma once
=== src/panels/clock.cpp
#include \"panels/clock.h\"
#include \"calls/engine.h\"
=== bench/CMakeLists.txt
add_executable(announce_bench announce_bench.cpp)
target_link_libraries(announce_bench PRIVATE display_calls)
=== bench/announce_bench.cpp
#include \"calls/engine.h\"
int main() {}
=== tests/CMakeLists.txt
add_library(fixture::boards ALIAS display_boards)
add_library(fixture::panels ALIAS display_panels)
add_subdirectory(calls)
=== tests/calls/CMakeLists.txt
add_executable(test_engine test_engine.cpp)
target_link_libraries(test_engine PRIVATE display_calls)
=== tests/calls/test_engine.cpp
#include \"calls/engine.h\"
#include \"database/shared.h\"
int main() {}"

  # Each case: what it is, what the check says of it ("pass", or the lines it
  # must write, a part of each), and the files it adds to the base tree.
  local up='includes src/boards/layout.h, from boards, a folder above database'
  local -a cases=(
    'an upward include inside /* */' pass '=== src/database/comment.cpp
/*
#include "../boards/layout.h"
*/'
    'an upward include inside #if 0' pass '=== src/database/if0.cpp
#if 0
#include "../boards/layout.h"
#endif'
    'a header of the same path beside the including file' pass '=== src/database/boards/layout.h
#pragma once
=== src/database/beside.cpp
#include "boards/layout.h"'
    'an upward include' "src/database/plain.cpp $up" '=== src/database/plain.cpp
#include "boards/layout.h"'
    'an upward include in angle brackets' "src/database/angled.cpp $up" '=== src/database/angled.cpp
#include <boards/layout.h>'
    'an upward include spliced over two lines' "src/database/splice.cpp $up" '=== src/database/splice.cpp
#\\
include "../boards/layout.h"'
    'an upward include after a byte-order mark' "src/database/bom.cpp $up" '=== src/database/bom.cpp
\xEF\xBB\xBF#include "../boards/layout.h"'
    'an upward include after a comment' "src/database/after_comment.cpp $up" '=== src/database/after_comment.cpp
/**/ #include "../boards/layout.h"'
    'an upward include with the digraph %:' "src/database/digraph.cpp $up" '=== src/database/digraph.cpp
%:include "boards/layout.h"'
    'an upward include through a macro' "src/database/macro.cpp $up" '=== src/database/macro.cpp
#define LAYOUT "boards/layout.h"
#include LAYOUT'
    'an upward include in a .inc file that the .cpp includes' "src/database/inc.cpp $up" '=== src/database/upward.inc
#include "../boards/layout.h"
=== src/database/inc.cpp
#include "upward.inc"'
    'an angled include climbing out of its own folder' "src/database/climb_own.cpp $up" '=== src/database/climb_own.cpp
#include <database/../boards/layout.h>'
    'a quoted include climbing out of a lower folder' "src/database/climb_lower.cpp $up" '=== src/database/climb_lower.cpp
#include "platform/../boards/layout.h"'
    'an include through a symbolic link in src/' "src/database/up is a symbolic link (to ../boards)
src/database/through_link.cpp $up" '=== src/database/up -> ../boards
=== src/database/through_link.cpp
#include "up/layout.h"'
    'an include of a file outside src/' 'src/database/outside.cpp includes tests/calls/fixture.h, which lies outside src/' \
    '=== tests/calls/fixture.h
#pragma once
=== src/database/outside.cpp
#include "../../tests/calls/fixture.h"'
    'an include of a lower folder that is not linked' \
    'src/panels/clock.cpp includes src/database/shared.h, from database, which display_panels of panels does not link' \
    '=== src/panels/CMakeLists.txt
add_library(display_panels STATIC clock.cpp)
target_link_libraries(display_panels PUBLIC display_platform)
=== src/panels/clock.cpp
#include "database/shared.h"'
    'a benchmark including a folder that it does not link' \
    'bench/announce_bench.cpp includes src/panels/clock.h, from panels, which announce_bench of bench does not link' \
    '=== bench/announce_bench.cpp
#include "../src/panels/clock.h"
int main() {}'
    'a test including a folder that it does not link' \
    'tests/calls/test_engine.cpp includes src/boards/layout.h, from boards, which test_engine of tests/calls does not link' \
    '=== tests/calls/test_engine.cpp
#include "boards/layout.h"
int main() {}'
    'an upward link' 'display_boards of src/boards links display_panels, from panels, a folder above boards' \
    '=== src/boards/CMakeLists.txt
add_library(display_boards STATIC layout.cpp)
target_link_libraries(display_boards PUBLIC display_calls display_panels)'
    'a folder in no layer' 'src/extras is a folder of src/ in no layer' '=== src/extras/extra.h
#pragma once'
    'a file in src/ itself' 'src/common.h lies in src/ itself' '=== src/common.h
#pragma once'
    'editor lock links beside files with unsaved changes, in a folder and in src/ itself' pass \
    '=== src/database/.#shared.h -> root@hall-pc.4242:1700000000
=== src/database/.#shared.cpp -> root@hall-pc.4242:1700000000
=== src/.#CMakeLists.txt -> root@hall-pc.4242:1700000000'
    'a file of no code in src/ itself' pass '=== src/README.md
The code of the board, a folder per layer.'
    'an upward INTERFACE link, handed on to whatever links the library' \
    'display_database_upkeep of src/database links display_panels, from panels, a folder above database' \
    '=== src/database/CMakeLists.txt
display_glob(sources *.cpp)
add_library(display_database STATIC ${sources})
target_link_libraries(display_database PUBLIC display_platform)
add_library(display_database_upkeep STATIC upkeep/upkeep.cpp)
target_link_libraries(display_database_upkeep PUBLIC display_platform INTERFACE display_panels)
=== src/database/upkeep/upkeep.cpp
#include "platform/val.h"'
    'upward links inside generator expressions' \
    'display_platform_probe of src/platform links display_calls, from calls, a folder above platform
display_platform_probe of src/platform links display_boards, from boards, a folder above platform' \
    '=== src/platform/CMakeLists.txt
add_library(display_platform STATIC val.cpp)
target_include_directories(display_platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
add_library(display_platform_probe STATIC probe/probe.cpp)
target_link_libraries(display_platform_probe PRIVATE $<$<CONFIG:Debug>:display_calls> INTERFACE $<LINK_ONLY:display_boards>)
=== src/platform/probe/probe.cpp
int probe() { return 0; }'
    'an upward link through an alias' \
    'display_calls_probe of src/calls links display_panels, from panels, a folder above calls' \
    '=== src/calls/CMakeLists.txt
add_library(display_calls STATIC engine.cpp)
target_link_libraries(display_calls PUBLIC display_database)
add_library(display_calls_probe STATIC probe/probe.cpp)
target_link_libraries(display_calls_probe PUBLIC display_database fixture::panels)
=== src/calls/probe/probe.cpp
#include "calls/engine.h"'
    'a target added by src/CMakeLists.txt itself' \
    'display_extra is added by src/CMakeLists.txt, in no folder of src/ and so in no layer' \
    "=== src/CMakeLists.txt
foreach(folder ${LAYERS[*]})
  if(EXISTS \${CMAKE_CURRENT_SOURCE_DIR}/\${folder}/CMakeLists.txt)
    add_subdirectory(\${folder})
  endif()
endforeach()
add_library(display_extra STATIC calls/extra.cpp)
target_link_libraries(display_extra PUBLIC display_panels)
=== src/calls/extra.cpp
#include \"calls/engine.h\""
    'an upward link by the file of a library in the build folder' \
    'display_settings of src/settings links display_panels, from panels, a folder above settings' \
    '=== src/settings/CMakeLists.txt
add_library(display_settings INTERFACE)
target_link_libraries(display_settings INTERFACE display_platform ${CMAKE_BINARY_DIR}/src/panels/libdisplay_panels.a)'
    'an upward link through an alias in $<TARGET_FILE:...> of link options' \
    'display_marquee of src/marquee links display_boards, from boards, a folder above marquee' \
    '=== src/marquee/CMakeLists.txt
add_library(display_marquee INTERFACE)
target_link_libraries(display_marquee INTERFACE display_platform)
target_link_options(display_marquee INTERFACE $<TARGET_FILE:fixture::boards>)'
    'an upward link by a name pieced together by a generator expression' \
    'display_startup of src/startup links display_panels, from panels, a folder above startup' \
    '=== src/startup/CMakeLists.txt
add_library(display_startup INTERFACE)
target_link_libraries(display_startup INTERFACE display_platform display_$<LOWER_CASE:PANELS>)'
    'an upward link handed on by an imported INTERFACE target' \
    'display_services of src/services links display_boards, from boards, a folder above services' \
    '=== src/services/CMakeLists.txt
add_library(fixture_bridge INTERFACE IMPORTED)
set_target_properties(fixture_bridge PROPERTIES INTERFACE_LINK_LIBRARIES display_boards)
add_library(display_services INTERFACE)
target_link_libraries(display_services INTERFACE display_platform fixture_bridge)'
    'a source of an upper folder added to a lower library by target_sources' \
    'display_platform of src/platform compiles src/app/hook.cpp, from app, a folder above platform' \
    '=== src/app/CMakeLists.txt
target_sources(display_platform PRIVATE hook.cpp)
=== src/app/hook.h
#pragma once
=== src/app/hook.cpp
#include "app/hook.h"
#include "platform/val.h"'
    'a hidden folder of no code (an editor'"'"'s settings)' pass '=== src/.vscode/settings.json
{ "editor.tabSize": 4 }'
    'a hidden folder that holds code' \
    'src/.hidden is a hidden folder, in no layer, and holds code (src/.hidden/util.h)' '=== src/.hidden/util.h
#pragma once'
  )

  build_fixture() {
    if ! "$ninja" -C "$fx/build" -j 4 > "$tmp/build.log" 2>&1; then
      sed 's/^/    /' "$tmp/build.log" >&2
      die "self-test: the fixture does not build ($1)"
    fi
    if (check "$fx/build") > "$tmp/out" 2>&1; then return 0; else return 1; fi
  }
  report() {
    echo "self-test: $1" >&2
    sed 's/^/    /' "$tmp/out" >&2
    failed=1
  }

  # The base tree with every case that must pass: one build, and the check
  # finds nothing. The compiler's ABI goes undetected: the tree needs nothing
  # that finds (its implicit folders), and it would cost half the configure.
  write "$base"
  "$cmake" -S "$fx" -B "$fx/build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_CXX_ABI_COMPILED=TRUE \
    > "$tmp/build.log" 2>&1 || { sed 's/^/    /' "$tmp/build.log" >&2; die "self-test: the fixture does not configure"; }
  for ((i = 0; i < ${#cases[@]}; i += 3)); do
    [ "${cases[i + 1]}" != pass ] || write "${cases[i + 2]}"
  done
  build_fixture 'the cases that pass' ||
    report "the base tree and what the compiler never reads or finds beside the includer should pass; the check failed:"

  # Then every case that must fail, at once, each in files of its own (the
  # header beside the includer taken away): the check writes each case's
  # lines, and nothing else.
  for ((i = 0; i < ${#cases[@]}; i += 3)); do
    if [ "${cases[i + 1]}" = pass ]; then
      sed -n "s|^=== \([^ ]*\).*|$fx/\1|p" <<< "${cases[i + 2]}" | xargs -r -d '\n' rm -f --
    else
      write "${cases[i + 2]}"
    fi
  done
  find "$fx/src" -mindepth 1 -type d -empty -delete
  if build_fixture 'the cases that fail'; then
    report "the cases below should fail; the check passed"
  fi
  local line out wanted=()
  out="$(< "$tmp/out")"
  for ((i = 0; i < ${#cases[@]}; i += 3)); do
    [ "${cases[i + 1]}" != pass ] || continue
    while IFS= read -r line; do
      wanted+=("$line")
      [[ "$out" == *"$line"* ]] || report "${cases[i]}: the check should write \"$line\"; it wrote:"
    done <<< "${cases[i + 1]}"
  done
  while IFS= read -r line; do
    for i in "${wanted[@]}"; do [[ "$line" != *"$i"* ]] || continue 2; done
    report "the check wrote a line that no case asks for: $line"
  done <<< "$out"

  # A missing record, or one older than its files, says nothing of the tree
  # as it is: an object gone or a header changed after the build stops the
  # check until the tree is built again.
  local object=src/database/CMakeFiles/display_database.dir/shared.cpp.o
  mv "$fx/build/$object" "$tmp/object"
  if (check "$fx/build") > "$tmp/out" 2>&1 || ! grep -qF "$object has no record of what it included" "$tmp/out" ||
    ! grep -qF "run cmake --build $fx/build first" "$tmp/out"; then
    report "an object that is not built: the check should fail and ask for a build; it wrote:"
  fi
  mv "$tmp/object" "$fx/build/$object"
  touch -d '+1 minute' "$fx/src/platform/val.h"
  if (check "$fx/build") > "$tmp/out" 2>&1 || ! grep -qF 'src/platform/val.h changed after' "$tmp/out" ||
    ! grep -qF "run cmake --build $fx/build first" "$tmp/out"; then
    report "a header changed after the build: the check should fail and ask for a build; it wrote:"
  fi
  # So does a CMakeLists.txt changed after the build (the header put back as
  # it was): what build.ninja says of the links may no longer hold.
  touch -d '1 hour ago' "$fx/src/platform/val.h"
  touch -d '+1 minute' "$fx/src/calls/CMakeLists.txt"
  if (check "$fx/build") > "$tmp/out" 2>&1 || ! grep -qF 'src/calls/CMakeLists.txt changed since' "$tmp/out" ||
    ! grep -qF "run cmake --build $fx/build first" "$tmp/out"; then
    report "a CMakeLists.txt changed after the build: the check should fail and ask for a build; it wrote:"
  fi
  [ "$failed" = 0 ] || exit 1
  echo "self-test: the check judges every include as the compiler read it, every link and every folder of src/"
}

case "${1:-}" in
  --self-test)
    self_test "${2:-cmake}" "${3:-ninja}" "${4:-${CXX:-c++}}"
    ;;
  *)
    check "${1:-$(dirname "$0")/../build}"
    ;;
esac
