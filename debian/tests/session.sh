# Sourced by the tests: a scratch folder, a home and an X server of the
# test's own, with "Sans" as DejaVu Sans, the font the window was designed in.
set -euo pipefail
tmp=$(mktemp -d "${AUTOPKGTEST_TMP:-/tmp}/quorvane.XXXXXX")
failures=0
pids=()
end_session() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap end_session EXIT

# A failed check names the command that failed, and the test goes on.
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then
    echo "ok: $1"
  else
    echo "FAILED: $1 ($(printf '%q ' "${@:2}" | sed 's/ $//'))"
    failures=$((failures + 1))
  fi
}
# Ends the test on a failure the rest depends on, with its cause: the lines
# given, and what the program wrote to its standard error.
fail() {  # fail DESCRIPTION [CAUSE]
  echo "FAILED: $1"
  [[ -n ${2:-} ]] && sed 's/^/  /' <<<"$2"
  if [[ -s ${tmp:-}/stderr ]]; then
    echo "  the program's standard error:"
    sed 's/^/    /' "$tmp/stderr"
  fi
  exit 1
}

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_CACHE_HOME=$tmp/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
export FONTCONFIG_FILE=$PWD/tests/support/fonts/sans-is-dejavu.conf
unset GTK2_RC_FILES GTK_MODULES

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
[[ -s $tmp/display ]] || { cat "$tmp/xvfb.log"; fail "Xvfb starts"; }
export DISPLAY=:$(cat "$tmp/display")

# window_of PID NAME: the visible window of that process named NAME (a regular
# expression), waiting up to a minute for it (a busy machine, running tests
# side by side, has taken more than ten seconds); of any process for PID "".
window_of() {
  { timeout 60 xdotool search --sync --all --onlyvisible ${1:+--pid "$1"} --name "$2" 2>/dev/null || true; } | head -n 1
}
# Clicks at x, y of the window.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
play_button() { click "$1" 263 53; }
# Waits up to ten seconds for a command to succeed.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
# A process that has ended, whether or not its parent has taken its status.
ended() {
  local state=Z
  [[ -e /proc/$1 ]] && read -r _ _ state _ <"/proc/$1/stat"
  [[ $state == Z ]]
}

# Ends the test: it passes where every check did and the program wrote
# nothing to its standard error (the file "$tmp/stderr"), where GLib and the
# toolkit put their warnings; they are passed on there too. Where players
# share it, only the program's own lines count: GLib's begin with its name.
own_lines=''
finish() {
  if grep -E "$own_lines" "$tmp/stderr" >&2; then
    echo "FAILED: the program writes nothing to its standard error"
    failures=$((failures + 1))
  fi
  exit $((failures > 0))
}
