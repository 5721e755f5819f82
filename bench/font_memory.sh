#!/usr/bin/env bash
# What the program holds at the design's setting, with texts drawn thousands
# of pixels high (Gtk/FontName "Sans 5000px", served by xsettingsd) and back,
# for a number of rounds: VmRSS and RssAnon from /proc/PID/status, in KiB,
# each read once the window has its new size and the program has used no CPU
# for a second. On a private Xvfb of 1600x1200 at 96 dpi, with the system's
# fonts and a home of its own.
#   bash bench/font_memory.sh PROGRAM [ROUNDS]     (default: build/src/project1 10)
set -euo pipefail
program=$(realpath "${1:-build/src/project1}")
rounds=${2:-10}
tmp=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$tmp"' EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -dpi 96 -nolisten tcp -noreset 3>"$tmp/display" >/dev/null 2>&1 &
pids+=($!)
until [[ -s $tmp/display ]]; do sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display") HOME=$tmp/home
mkdir -p "$HOME"
serve() { printf '%s' "$1" >"$tmp/settings"; }
design='Xft/DPI 98304
'
serve "$design"
xsettingsd -c "$tmp/settings" >/dev/null 2>&1 &
daemon=$!
pids+=("$daemon")
"$program" >/dev/null 2>&1 &
pid=$!
pids+=("$pid")
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Quorvane$' | head -n 1)

size() { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'; }
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
settle() {  # settle SIZE: until the window has that size, then a second without CPU
  until [[ $(size) == "$1" ]]; do sleep 0.1; done
  local before
  before=$(cpu)
  while sleep 1; [[ $(cpu) != "$before" ]]; do before=$(cpu); done
}
held() { awk '/^VmRSS:/ {rss = $2} /^RssAnon:/ {anon = $2} END {printf "%d (%d anonymous)", rss, anon}' "/proc/$pid/status"; }

settle 320x71
echo "at start: $(held) KiB"
for round in $(seq "$rounds"); do
  serve 'Gtk/FontName "Sans 5000px"
'"$design"
  kill -HUP "$daemon"
  settle 1600x355
  large=$(held)
  serve "$design"
  kill -HUP "$daemon"
  settle 320x71
  echo "round $round: at 5000px $large KiB, back $(held) KiB"
done
