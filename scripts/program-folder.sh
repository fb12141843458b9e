# Sourced by the sample-*.sh scripts. A program folder copied from a PC whose
# file system ignores case may hold SOUND/ or Image/; the board finds them so,
# and the generated files must go there too, not into a second folder beside.

# in_program_folder FOLDER NAME: the folder NAME in FOLDER, the name as written
# when it is there, else the first (in byte order) whose name matches ignoring
# the case of ASCII letters (LC_ALL=C: the same under every locale), else
# FOLDER/NAME as written.
in_program_folder() {
  local found=""
  if [ ! -d "$1/$2" ] && [ -d "$1" ]; then
    found="$(LC_ALL=C find "$1" -mindepth 1 -maxdepth 1 -type d -iname "$2" -print | LC_ALL=C sort | head -n 1)"
  fi
  echo "${found:-$1/$2}"
}

# has_file_ignoring_case FOLDER PATTERN: whether FOLDER holds a file whose name
# matches PATTERN ignoring the case of ASCII letters.
has_file_ignoring_case() {
  [ -d "$1" ] && [ -n "$(LC_ALL=C find "$1" -maxdepth 1 -type f -iname "$2" -print -quit)" ]
}
