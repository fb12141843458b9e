#!/usr/bin/env bash
# Sets up, starts the local MariaDB server when needed and runs the board.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/local-mariadb.sh
BUILD_DIR="${BUILD_DIR:-build}"
export DISPLAY_SETTINGS="${DISPLAY_SETTINGS:-$PWD/var/Display.ini}"
source scripts/runtime-dir.sh

if [ -z "${DISPLAY:-}" ]; then
  # No screen here: a virtual X server wide enough for the board, which stands
  # at a fixed place (left 1357 px, a 1920-px board reaching 3277 px). Nobody
  # can answer a message box there, so messages go to standard error.
  export DISPLAY="${VIRTUAL_DISPLAY:-:99}"
  if [ ! -e "/tmp/.X11-unix/X${DISPLAY#:}" ]; then
    Xvfb "$DISPLAY" -screen 0 3840x1080x24 -nolisten tcp > "$PWD/var/xvfb.log" 2>&1 &
    # Left running for the next start; `kill "$(cat var/xvfb.pid)"` stops it.
    echo $! > "$PWD/var/xvfb.pid"
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
  fi
  export DISPLAY_MESSAGES=stderr
  echo "board: running on the virtual screen $DISPLAY; take a screenshot with"
  echo "       DISPLAY=$DISPLAY import -window root board.png"
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
exec "$BUILD_DIR/bin/Display"
