#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks: start-up and memory of project1
# against a bare GTK 2 window, with no theme and under Adwaita, Play's handler
# and launch against a bare posix_spawn, 1000 presses of Play and 1000 changes
# of the desktop's settings. Writes the results into docs/performance.md and
# the start-up plot into docs/startup.png.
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

"${headless[@]}" build-bench/bench/project1_startup "$runs" "$raw/startup.csv" \
  build-bench/src/project1 build-bench/bench/bare_window > "$raw/startup.md"
# Under a theme the window checks that its texts fit the theme's frames; the
# reference gets the same theme, through the same gtkrc file.
printf 'gtk-theme-name = "Adwaita"\n' > "$raw/adwaita.gtkrc"
GTK2_RC_FILES="$raw/adwaita.gtkrc" "${headless[@]}" build-bench/bench/project1_startup "$runs" \
  "$raw/startup-adwaita.csv" build-bench/src/project1 build-bench/bench/bare_window > "$raw/startup-adwaita.md"
"${headless[@]}" build-bench/bench/unit1_bench "${google[@]}" > "$raw/unit1_bench.txt"
build-bench/bench/process_bench "${google[@]}" > "$raw/process_bench.txt"
"${headless[@]}" build-bench/bench/unit1_soak "$presses" > "$raw/soak.md"
"${headless[@]}" build-bench/bench/unit1_settings_soak "$presses" > "$raw/settings-soak.md"
gnuplot -e "samples='$raw/startup.csv'; picture='$results/startup.png'" bench/startup.gp

report=$raw/report.md
{
  echo "Measured on $(date -u '+%Y-%m-%d %H:%M UTC'), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "$(nproc) cores, Linux $(uname -r), by \`bash bench/run.sh$($short && echo ' --short')\`."
  echo
  cat "$raw/startup.md"
  echo
  echo "Both under the Adwaita theme (\`gtk-theme-name = \"Adwaita\"\` in \`GTK2_RC_FILES\`):"
  echo
  cat "$raw/startup-adwaita.md"
  echo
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
