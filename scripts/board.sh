#!/usr/bin/env bash
# Sets up, starts the local MariaDB server when needed and runs the board.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/local-mariadb.sh
export DISPLAY_SETTINGS="${DISPLAY_SETTINGS:-$PWD/var/Display.ini}"
export QT_MEDIA_BACKEND=gstreamer
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No screen: the board runs off screen and its messages go to standard error.
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
else
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
fi
exec "${BUILD_DIR:-build}/bin/Display"
