#!/usr/bin/env bash
# Installs every Debian package the board needs and builds it into build/.
# Safe to run again. Run as root (or with sudo available).
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-tools
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  unixodbc-dev odbc-mariadb mariadb-server mariadb-client
  libx11-dev libxrandr-dev libxfixes-dev xvfb xauth xdotool
  fonts-liberation poppler-utils
  espeak-ng sox imagemagick
  libgtest-dev
  fusefat exfat-fuse exfatprogs dosfstools
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The branch PCs' own locale, with a decimal comma: the tests read numbers
# under it. And a Turkish one, whose C library lower-cases 'I' to no ASCII
# letter: the tests match file, field and command names under it.
for loc in id_ID tr_TR; do
  if ! locale -a 2>/dev/null | grep -qix "$loc\\.utf-\\?8"; then
    $SUDO localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
  fi
done

BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" -j "$(nproc)"
bash scripts/sample-media.sh "$BUILD_DIR/bin"
bash scripts/sample-sounds.sh "$BUILD_DIR/bin"
bash scripts/sample-schedule-sounds.sh "$BUILD_DIR/bin"
