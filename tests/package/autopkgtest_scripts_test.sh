#!/usr/bin/env bash
# The package's own tests (debian/tests) pass on the built program and fail,
# naming the check, on a stand-in for it with one fault: a larger window, a
# warning on standard error, a reworded message, no player to be found. Each
# stand-in is a project1 first on PATH, as the installed one would be.
# Usage: autopkgtest_scripts_test.sh SOURCE_DIR PROGRAM
set -uo pipefail
source=$1
program=$(printf %q "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

stand_in() {  # stand_in NAME LINE...: a folder NAME whose project1 runs these lines
  mkdir -p "$tmp/$1"
  { echo '#!/bin/bash'; printf '%s\n' "${@:2}"; } >"$tmp/$1/project1"
  chmod +x "$tmp/$1/project1"
}
echo 'gtk-font-name = "Sans 14"' >"$tmp/larger.gtkrc"
stand_in built "exec $program \"\$@\""
stand_in larger "export GTK2_RC_FILES=$tmp/larger.gtkrc" "exec $program \"\$@\""
stand_in warning 'echo "(project1:$$): Gtk-WARNING **: 12:00:00.000: a warning" >&2' "exec $program \"\$@\""
# The message with words added, which holds the right one.
stand_in reworded "exec $program \"\$@\" > >(exec /usr/bin/sed -u 's/^TApplication.*\"mplayer\"\$/& on PATH/')"
stand_in no-player "PATH=/nonexistent exec $program \"\$@\""

# start TEST STAND_IN: runs the test as autopkgtest does, from the source's
# root, beside the others (each has an X server of its own); what it prints
# goes to $tmp/TEST.STAND_IN, and its exit status to $tmp/TEST.STAND_IN.status.
start() {
  (cd "$source" && PATH="$tmp/$2:$PATH" AUTOPKGTEST_TMP=$tmp "debian/tests/$1" >"$tmp/$1.$2" 2>&1
    echo $? >"$tmp/$1.$2.status") &
}
passed() { [[ $(cat "$tmp/$1.$2.status") == 0 ]]; }
passes() {  # passes TEST
  passed "$1" built && return
  cat "$tmp/$1.built"
  return 1
}
fails_saying() {  # fails_saying TEST STAND_IN TEXT...: fails, and says each text
  local output=$tmp/$1.$2 text
  if passed "$1" "$2"; then
    echo "$1 passed on the stand-in:"
    cat "$output"
    return 1
  fi
  for text in "${@:3}"; do
    grep -qF -- "$text" "$output" && continue
    echo "$1 does not say: $text"
    cat "$output"
    return 1
  done
}

tests=$(sed -n 's/^Tests: //p' "$source/debian/tests/control")
for test in $tests; do start "$test" built; done
start window larger
start window warning
start play warning
start play no-player
start player-missing reworded
wait
for test in $tests; do check "$test passes on the built program" passes "$test"; done
check "window fails on a larger window" fails_saying window larger \
  "FAILED: it has its designed size (test 369x82 = 320x71)"
check "window fails on a warning" fails_saying window warning \
  "FAILED: the program writes nothing to its standard error"
check "play fails on the program's warning" fails_saying play warning \
  "FAILED: the program writes nothing to its standard error"
check "play fails without a player, saying why" fails_saying play no-player \
  "FAILED: Play starts a player" "  no mplayer on the program's PATH (/nonexistent)" \
  '  the terminal shows: TApplication.HandleException Executable not found: "mplayer"'
check "player-missing fails on a reworded message, though every check after it passes" \
  fails_saying player-missing reworded "FAILED: and prints why (grep -qx" \
  'printed: TApplication.HandleException Executable not found: "mplayer" on PATH' "ok: Cancel ends the program"
exit $((failures > 0))
