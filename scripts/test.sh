#!/usr/bin/env bash
# Sets up, builds and runs every test, headless on a private X server: all of
# them on the normal build, then the unit and in-process window tests again on
# a build with AddressSanitizer and UndefinedBehaviorSanitizer. The tests
# include building the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package
jobs=$(nproc)
# -noreset: the server stays as it is between the programs the tests start.
headless=(xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -noreset")

cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
"${headless[@]}" ctest --test-dir build --output-on-failure "$@"

cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DQUORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j "$jobs" --target unit_tests window_tests accessibility_tests
"${headless[@]}" ctest --test-dir build-sanitize -L 'unit|window' --output-on-failure "$@"
