#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks: start-up and memory of project1
# against a bare GTK 2 window, with no theme and under Adwaita, each with "Sans"
# as the design's DejaVu Sans and as Noto Sans, Play's handler and launch
# against a bare posix_spawn, 1000 presses of Play and 1000 changes of the
# desktop's settings. Writes the results into docs/performance.md and the
# start-up plot into docs/startup.png.
#
#   bash bench/run.sh            the full run (a few minutes)
#   bash bench/run.sh --short    a quick pass that only proves they still run;
#                                its results stay in build-bench/results
set -euo pipefail
cd "$(dirname "$0")/.."

short=false
[[ ${1:-} == --short ]] && short=true
if $short; then
  runs=3 min_time=0.01 presses=50 results=build-bench/results
else
  runs=21 min_time=0.5 presses=1000 results=docs
fi

bash scripts/setup.sh --bench
cmake -S . -B build-bench -DQUORVANE_BENCH=ON -DBUILD_TESTING=OFF
cmake --build build-bench -j "$(nproc)"
mkdir -p build-bench/results "$results"
raw=build-bench/results

# Whatever the programs save goes into a home of their own; each measurement
# gets a private X server.
HOME=$(mktemp -d)
export HOME
trap 'rm -rf "$HOME"' EXIT
# At 96 dpi, which the window is designed for; Xvfb would derive about 100
# from its screen, and the window would grow.
headless=(xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96 -noreset")
google=(--benchmark_min_time="$min_time")

# Start-up of both programs under one setting: NAME FONTCONFIG_FILE [GTKRC].
# Under a theme, or where "Sans" is not the design's DejaVu Sans, the window
# checks that its texts fit; the reference gets the same theme, through the
# same gtkrc file, and the same fonts.
startup() {
  env FONTCONFIG_FILE="$2" ${3:+GTK2_RC_FILES="$3"} "${headless[@]}" build-bench/bench/project1_startup "$runs" \
    "$raw/$1.csv" build-bench/src/project1 build-bench/bench/bare_window > "$raw/$1.md"
}
printf 'gtk-theme-name = "Adwaita"\n' > "$raw/adwaita.gtkrc"
fonts=$PWD/tests/support/fonts
startup startup "$fonts/sans-is-dejavu.conf"
startup startup-adwaita "$fonts/sans-is-dejavu.conf" "$raw/adwaita.gtkrc"
startup startup-noto "$fonts/sans-is-noto.conf"
startup startup-noto-adwaita "$fonts/sans-is-noto.conf" "$raw/adwaita.gtkrc"
"${headless[@]}" build-bench/bench/unit1_bench "${google[@]}" > "$raw/unit1_bench.txt"
build-bench/bench/process_bench "${google[@]}" > "$raw/process_bench.txt"
"${headless[@]}" build-bench/bench/unit1_soak "$presses" > "$raw/soak.md"
# Back at the design's setting means in the design's font too.
FONTCONFIG_FILE="$fonts/sans-is-dejavu.conf" "${headless[@]}" build-bench/bench/unit1_settings_soak "$presses" \
  > "$raw/settings-soak.md"
gnuplot -e "samples='$raw/startup.csv'; picture='$results/startup.png'" bench/startup.gp

report=$raw/report.md
{
  echo "Measured on $(date -u '+%Y-%m-%d %H:%M UTC'), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "$(nproc) cores, Linux $(uname -r), by \`bash bench/run.sh$($short && echo ' --short')\`."
  echo
  for setting in "startup:Without a theme, \"Sans\" as the design's DejaVu Sans:" \
    "startup-adwaita:Under the Adwaita theme (\`gtk-theme-name = \"Adwaita\"\` in \`GTK2_RC_FILES\`), DejaVu Sans:" \
    "startup-noto:Without a theme, \"Sans\" as Noto Sans:" \
    "startup-noto-adwaita:Under Adwaita, \"Sans\" as Noto Sans:"; do
    echo "${setting#*:}"
    echo
    cat "$raw/${setting%%:*}.md"
    echo
  done
  echo "| Play | time |"
  echo "| --- | --- |"
  grep -h '^| ' "$raw/unit1_bench.txt" "$raw/process_bench.txt"
  echo
  cat "$raw/soak.md"
  echo
  cat "$raw/settings-soak.md"
} > "$report"
cat "$report"

if ! $short; then
  # The figures replace those between the two markers; the rest of the page
  # is written by hand.
  awk -v report="$report" '
    /<!-- results -->/ { print; while ((getline line < report) > 0) print line; skipping = 1; next }
    /<!-- \/results -->/ { skipping = 0 }
    !skipping' docs/performance.md > "$raw/performance.md"
  mv "$raw/performance.md" docs/performance.md
fi
