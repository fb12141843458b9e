#!/usr/bin/env bash
# Sets up, builds and runs every test. Each test program starts its own
# private MariaDB server, so nothing else needs to run. The build treats every
# compiler warning as an error and builds the benchmarks too, so that neither
# a new warning nor a benchmark that no longer compiles goes unseen;
# CMAKE_ARGS adds to (or overrides) that.
set -euo pipefail
cd "$(dirname "$0")/.."
CMAKE_ARGS="-DDISPLAY_WERROR=ON -DDISPLAY_BENCH=ON ${CMAKE_ARGS:-}" bash scripts/setup.sh
cd "${BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" --output-on-failure
