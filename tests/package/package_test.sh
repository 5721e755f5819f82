#!/usr/bin/env bash
# Builds the Debian package, lints it and checks what it holds. As root it
# also installs the package with apt, starts the program the way its menu
# entry does, runs the package's own tests (debian/tests) against it, and
# purges it again, leaving the installed packages as they were.
# Exits 77, a skip, where that part cannot run: not as root, or with the
# package installed already.
# Usage: package_test.sh SOURCE_DIR VERSION
set -uo pipefail
source=$1
version=$2
id=io.github.quorvane.Quorvane
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' | grep -v '^.n'; }

log=$(mktemp)
home=$(mktemp -d)
program=""
trap 'rm -rf "$log" "$home"; [[ -n $program ]] && kill "$program" 2>/dev/null' EXIT
# The other tests have just run on the same sources; the build need not run
# them again. Its steps show as it takes them; its log, where it fails.
steps='^(Installing: |dpkg-buildpackage: info: |dpkg-deb: building | debian/rules |   dh_[a-z_]+|\[ *[0-9]+%\] |Linting )'
if ! DEB_BUILD_OPTIONS=nocheck bash "$source/scripts/package.sh" 2>&1 | tee "$log" |
  { grep --line-buffered -E "$steps" || true; }; then
  tail -n 60 "$log"
  echo "FAILED: the package builds and lintian finds no error or warning"
  exit 1
fi
echo "ok: the package builds and lintian finds no error or warning"
cat "$source/build-package/lintian.txt"

deb=$(echo "$source"/build-package/quorvane_"$version"_*.deb)
check "the package has the project's version" test -f "$deb"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
holds() { grep -qx "./$1" <<<"$contents"; }
check "it holds the program" holds usr/bin/project1
check "it holds the desktop entry" holds "usr/share/applications/$id.desktop"
for size in 16 32 48 64 128 256; do
  check "it holds the ${size}x${size} icon" holds "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
check "it holds the manual page" holds usr/share/man/man1/project1.1.gz
check "it holds the software-centre metadata" holds "usr/share/metainfo/$id.metainfo.xml"
check "it holds the copyright file" holds usr/share/doc/quorvane/copyright
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
check "it depends on the player" grep -qE '(^|, )mplayer(,|$)' <<<"$depends"
# The library's package is named differently from one release to the next
# (libgtk2.0-0, libgtk2.0-0t64): the one that holds it here.
gtk_package=$(dpkg-query -S '*/libgtk-x11-2.0.so.0' | sed -n '1s/:.*//p')
depends_on() { [[ -n $1 ]] && grep -qE "(^|, )${1//./\\.}( |,|\$)" <<<"$depends"; }
check "it depends on $gtk_package, the toolkit's library here" depends_on "$gtk_package"
recommends=$(dpkg-deb --field "$deb" Recommends)
echo "Recommends: $recommends"
check "it recommends the X core fonts the black-and-white output draws with" \
  grep -qE '(^|, )xfonts-base(,|$)' <<<"$recommends"

# Stripped as every package is, the program still names its own functions in
# the stack trace of an error.
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
check "its copyright file grants the Expat licence" \
  grep -qx 'License: Expat' "$unpacked/usr/share/doc/quorvane/copyright"
(cd / && exec env PATH=/nonexistent HOME="$home" "$unpacked/usr/bin/project1") >"$log" 2>/dev/null &
program=$!
window=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$program" --name '^Quorvane$' | head -n 1)
[[ -n $window ]] && xdotool mousemove --window "$window" 263 53 click 1
timeout 10 xdotool search --sync --all --onlyvisible --pid "$program" --name '^project1$' >/dev/null
kill "$program"
program=""
rm -rf "$unpacked"
check "the packaged program names its functions in a stack trace" grep -q '^  0x[0-9a-f]*  TProcess::Execute()' "$log"

skip() {  # skip REASON: what was checked stands; the rest cannot run here
  ((failures > 0)) && exit 1
  echo "skipped: $1"
  exit 77
}
[[ $(id -u) -eq 0 ]] || skip "installing the package needs root"
if dpkg-query -W -f='${db:Status-Abbrev}' quorvane 2>/dev/null | grep -q '^i'; then
  skip "quorvane is installed already, and installing and purging it would not leave it so"
fi
# The index keeps what an earlier install left until it is brought up to date.
mandb --quiet
check "apropos knows nothing of it before" test -z "$(apropos quorvane 2>/dev/null)"
before=$(installed_packages)
apt=(apt-get -o DPkg::Lock::Timeout=600 -y -q)
if ! DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >"$log" 2>&1; then
  cat "$log"
  echo "FAILED: apt installs the package"
  exit 1
fi
echo "ok: apt installs the package"

entry=/usr/share/applications/$id.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
check "the menu entry's command is found on PATH" test "$(command -v "${exec_line%% *}")" = /usr/bin/project1
# As a launcher runs it: split into words, no shell, on a session's PATH.
read -r -a command <<<"$exec_line"
(cd / && exec env PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" "${command[@]}") \
  >/dev/null 2>&1 &
program=$!
window=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$program" --name '^Quorvane$' | head -n 1)
check "the menu entry's command shows the window" test -n "$window"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
check "the window's class is the entry's StartupWMClass" grep -qx "StartupWMClass=$class" "$entry"
kill "$program"
program=""
# The tests Debian runs on the installed package, as its tool would run them.
for test in $(sed -n 's/^Tests: //p' "$source/debian/tests/control"); do
  check "its test of the installed package, $test, passes" \
    bash -c 'cd "$1" && exec "debian/tests/$2"' - "$source" "$test"
done
check "apropos finds the manual page by the program's name" grep -q '^project1 (1) .*Quorvane' <(apropos quorvane 2>/dev/null)
check "man -k finds it by what it plays" grep -q '^project1 (1)' <(man -k video)

if ! DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge quorvane >"$log" 2>&1; then
  cat "$log"
  echo "FAILED: apt purges the package"
  exit 1
fi
check "the program is gone" test ! -e /usr/bin/project1
# The manual pages' index is only added to when a package goes; its daily
# update drops what is gone, and so does this.
mandb --quiet
check "apropos knows nothing of it after" test -z "$(apropos quorvane 2>/dev/null)"
check "the installed packages are as they were" test "$(installed_packages)" = "$before"

exit $((failures > 0))
