#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop finds there.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'kill "$program" 2>/dev/null; rm -rf "$prefix"' EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
png_size() {  # width and height from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }

check "the program is installed and executable" test -x "$prefix/bin/project1"
entry="$prefix/share/applications/quorvane.desktop"
check "the desktop entry is installed" test -f "$entry"
check "the desktop entry is valid" desktop-file-validate "$entry"
check "the desktop entry starts the program" grep -qx 'Exec=project1' "$entry"
check "in a terminal, which the player shares" grep -qx 'Terminal=true' "$entry"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/quorvane.png"
  check "the ${size}x${size} icon is installed at its size" test "$(png_size "$icon" 2>/dev/null)" = "${size}x${size}"
done
check "the manual page is installed" grep -q '^\.TH PROJECT1 1' "$prefix/share/man/man1/project1.1"

"$prefix/bin/project1" >/dev/null & program=$!
check "the installed program shows its window" \
  timeout 10 xdotool search --sync --all --onlyvisible --pid "$program" --name '^Quorvane$'

exit $((failures > 0))
