#!/usr/bin/env bash
# Sets up, builds and runs every test. Each test program starts its own
# private MariaDB server, so nothing else needs to run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd "${BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" --output-on-failure
