#!/usr/bin/env bash
# Takes the README's picture of the window on a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --screenshot
cmake -S . -B build -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)" --target project1
mkdir -p docs
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" bash -c '
  build/src/project1 & program=$!
  window=$(xdotool search --sync --all --onlyvisible --pid "$program" --name "^Quorvane$" | head -n 1)
  sleep 0.5
  /usr/bin/import -window "$window" docs/window.png
  kill "$program"'
echo "docs/window.png"
