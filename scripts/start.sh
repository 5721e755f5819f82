#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)"
exec build/src/project1 "$@"
