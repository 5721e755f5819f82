#!/usr/bin/env bash
# Takes the pictures of the README and docs/ on a private X server: the window (at 192 dpi,
# under Adwaita, as designed), and what the player draws in each mode on a
# test clip.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --screenshot
cmake -S . -B build -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)" --target project1
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i testsrc=duration=30:size=320x240:rate=10 -pix_fmt yuv420p "$work/test clip.avi"
# The player's status line would clear the terminal picture after every frame;
# the README tells users the same setting.
mkdir -p "$work/mplayer" && echo "msglevel=statusline=-1" > "$work/mplayer/config"
export WORK=$work MPLAYER_HOME=$work/mplayer

xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -noreset" bash -euo pipefail -c '
  wait_for() { xdotool search --sync --all --onlyvisible "$@" | head -n 1; }
  play() {  # play PROGRAM_PID MODE_KEYS...
    local window; window=$(wait_for --pid "$1" --name "^Quorvane$"); shift
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 100 21 click 1 type -- "$WORK/test clip.avi"
    [ $# -gt 0 ] && xdotool key "$@"
    xdotool mousemove --window "$window" 263 53 click 1
  }

  # The window grown for a desktop at 192 dpi, then as designed, at 96.
  echo "Xft.dpi: 192" | xrdb -merge
  build/src/project1 & program=$!
  window=$(wait_for --pid "$program" --name "^Quorvane$")
  sleep 0.5
  /usr/bin/import -window "$window" docs/window-192dpi.png
  kill "$program"
  echo "Xft.dpi: 96" | xrdb -merge

  # Under Adwaita, the theme GNOME gives GTK 2 programs, at 96 dpi.
  echo "gtk-theme-name = \"Adwaita\"" > "$WORK/adwaita.gtkrc"
  GTK2_RC_FILES=$WORK/adwaita.gtkrc build/src/project1 & program=$!
  window=$(wait_for --pid "$program" --name "^Quorvane$")
  sleep 0.5
  /usr/bin/import -window "$window" docs/window-adwaita.png
  kill "$program"

  build/src/project1 & program=$!
  window=$(wait_for --pid "$program" --name "^Quorvane$")
  sleep 0.5
  /usr/bin/import -window "$window" docs/window.png
  play "$program"
  art=$(wait_for --name "^aa for X$")
  sleep 2
  /usr/bin/import -window "$art" docs/aa.png
  pkill -P "$program" mplayer || true
  kill "$program"

  xterm -geometry 100x36+0+0 -fa Monospace -fs 8 -e build/src/project1 & terminal=$!
  sleep 1
  program=$(pgrep -n -f "^build/src/project1")
  play "$program" Tab Down
  sleep 3
  /usr/bin/import -window "$(wait_for --pid "$terminal" --class xterm)" docs/caca.png
  pkill -P "$program" mplayer || true
  kill "$terminal"'
ls docs/*.png
