#!/usr/bin/env bash
# Renders the eleven selectable boards, off screen, in their design state to
# PNG files: scripts/board-pictures.sh [output folder] [form ...]
# The output folder defaults to $BUILD_DIR/board-pictures (BUILD_DIR: build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
OUT="${1:-$BUILD_DIR/board-pictures}"
shift || true
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target board-pictures
export QT_QPA_PLATFORM=offscreen
"$BUILD_DIR/bin/board-pictures" "$OUT" "$@"
