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
id=io.github.quorvane.Quorvane
entry="$prefix/share/applications/$id.desktop"
check "the desktop entry is installed" test -f "$entry"
check "the desktop entry is valid" desktop-file-validate "$entry"
check "the desktop entry starts the program" grep -qx 'Exec=project1' "$entry"
check "in a terminal, which the player shares" grep -qx 'Terminal=true' "$entry"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  check "the ${size}x${size} icon is installed at its size" test "$(png_size "$icon" 2>/dev/null)" = "${size}x${size}"
done
check "the entry names the icon" grep -qx "Icon=$id" "$entry"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
check "the software-centre metadata is valid" appstreamcli validate --no-net "$metainfo"
check "the metadata launches the entry" grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
check "the manual page is installed" grep -q '^\.TH PROJECT1 1' "$prefix/share/man/man1/project1.1"

"$prefix/bin/project1" >/dev/null & program=$!
window=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$program" --name '^Quorvane$' | head -n 1)
check "the installed program shows its window" test -n "$window"
# Docks put a window under the launcher whose StartupWMClass is its class.
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
check "the window's class is the entry's StartupWMClass" grep -qx "StartupWMClass=$class" "$entry"

exit $((failures > 0))
