#!/usr/bin/env bash
# Sets up, builds and runs every test, headless on a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j "$(nproc)"
# -noreset: the server stays as it is between the programs the tests start.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build --output-on-failure "$@"
