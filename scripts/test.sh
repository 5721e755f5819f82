#!/usr/bin/env bash
# Sets up, builds and runs every test, headless, each window test on an X
# server of its own and side by side: all of them on the normal build, then the unit and in-process window tests again on
# a build with AddressSanitizer and UndefinedBehaviorSanitizer. The tests
# include building the Debian package. Each stage says what it does as it
# goes, and the run ends with what each stage took and what passed.
# Arguments go to ctest (-V shows every test's output).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# The window tests mostly wait for windows and for the programs they start,
# so twice as many run as there are processors.
test_jobs=$((jobs * 2))
logs=$(mktemp -d)
stages=()
failed=false
background=""

minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
end_tree() {  # end_tree PID: that process and all it started
  local child
  for child in $(ps -o pid= --ppid "$1"); do end_tree "$child"; done
  kill "$1" 2>/dev/null
}
finish() {
  [[ -n $background ]] && end_tree "$background"
  echo
  echo "==> Summary: the whole run took $(minutes $SECONDS)"
  printf '  %s\n' "${stages[@]}"
  rm -rf "$logs"
}
trap finish EXIT

# stage TITLE COMMAND...: runs one stage, timed. A stage of tests counts them
# from ctest's report; where one fails to build, the run ends.
stage() {
  local title=$1 start=$SECONDS log="$logs/stage" outcome=done tests
  echo
  echo "==> $title"
  "${@:2}" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  tests=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\2 run, \1 failed/p' "$log")
  if [[ -n $tests ]]; then
    outcome="$tests, $(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log") skipped"
  elif ((status != 0)); then
    outcome="FAILED (exit status $status)"
  fi
  stages+=("$(printf '%-46s %6s  %s' "$title" "$(minutes $((SECONDS - start)))" "$outcome")")
  if ((status != 0)); then
    failed=true
    [[ -n $tests ]] || exit 1
  fi
}

build() { cmake -S . -B build -DBUILD_TESTING=ON && cmake --build build -j "$jobs"; }
# The sanitizer build needs nothing of the normal build's tests: it compiles
# meanwhile, at a priority that leaves them the processor whenever they want
# it.
build_sanitized() {
  nice -n 10 cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DQUORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug &&
    nice -n 10 cmake --build build-sanitize -j "$jobs" --target unit_tests window_tests accessibility_tests
}
# Shows what the background build printed, and follows it to its end.
finish_sanitized_build() {
  tail -n +1 --follow --pid="$background" "$logs/sanitizer-build"
  local status took
  read -r status took <"$logs/sanitizer-build.end"
  echo "(it compiled for $(minutes "$took") in all)"
  return "$status"
}

stage "Set-up: Debian packages the tests need" bash scripts/setup.sh --test
stage "Normal build: configure and compile" build
echo
echo "==> Sanitizer build: configure and compile, in the background at low priority while the"
echo "    normal build's tests run; what it prints is shown once they are done"
{ SECONDS=0; build_sanitized >"$logs/sanitizer-build" 2>&1; echo "$? $SECONDS" >"$logs/sanitizer-build.end"; } &
background=$!
stage "Normal build: every test but the package's" \
  ctest --test-dir build --output-on-failure -LE package -j "$test_jobs" "$@"
# Its own output shows the package build's steps as they come.
stage "Normal build: the Debian package's test" \
  ctest --test-dir build --output-on-failure -L package -V "$@"
stage "Sanitizer build: the rest of its compiling" finish_sanitized_build
background=""
read -r _ took <"$logs/sanitizer-build.end" && stages[-1]+=", after $(minutes "$took") of compiling in all"
stage "Sanitizer build: unit and window tests" \
  ctest --test-dir build-sanitize -L 'unit|window' --output-on-failure -j "$test_jobs" "$@"
! $failed
