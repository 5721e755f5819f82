#!/usr/bin/env bash
# Installs from Debian's packages what building needs, and only what is
# missing. With --test, also what the test command needs, building the Debian
# package among it; with --package, what building, linting and installing the
# Debian package needs, with the packages its tests need unless
# DEB_BUILD_OPTIONS holds nocheck; with --autopkgtest, Debian's tool that
# runs the installed package's tests; with --screenshot, what taking the
# pictures of the README and docs/ need; with --bench, what the benchmarks need.
set -euo pipefail
cd "$(dirname "$0")/.."

# The black-and-white output draws with the X core fonts of xfonts-base. The
# tests try the window under the GTK 2 themes desktops set.
packages=(build-essential cmake pkg-config libgtk2.0-dev libx11-dev libglib2.0-dev-bin libgail-common mplayer xfonts-base)
test_packages=(libgtest-dev libgmock-dev xvfb xdotool x11-utils x11-xserver-utils
  xsettingsd openbox ffmpeg tmux desktop-file-utils appstream
  dbus at-spi2-core libatk-adaptor libatspi2.0-dev
  gnome-themes-extra gnome-accessibility-themes gtk2-engines)
packaging=(dpkg-dev debhelper fakeroot lintian git man-db)
# The fonts the tests draw in: "Sans" as the design's DejaVu Sans (its
# italics, which the hint takes, are among the extra ones) and as Noto Sans,
# and fonts desktops set. Installed, Noto Sans would become every
# program's "Sans" (fontconfig prefers it), so for the test command those the
# system lacks are unpacked into build-fonts/, which the tests' fontconfig
# files name, and nothing else sees them. A package build finds them only
# among its build dependencies, installed.
test_fonts=(fonts-dejavu-core fonts-dejavu-extra fonts-noto-core fonts-cantarell fonts-urw-base35)
unpacked_fonts=()
case "${1:-}" in
  --test) packages+=("${test_packages[@]}" "${packaging[@]}"); unpacked_fonts=("${test_fonts[@]}") ;;
  --package)
    packages+=("${packaging[@]}")
    [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] || packages+=("${test_packages[@]}" "${test_fonts[@]}") ;;
  --autopkgtest) packages+=(autopkgtest) ;;
  --screenshot) packages+=(xvfb xauth xdotool x11-xserver-utils imagemagick ffmpeg xfonts-base xterm) ;;
  # The start-up figures are taken with the fonts desktops install: fonts-noto
  # with what it recommends, which makes fontconfig slower to match and sort.
  --bench) packages+=(libbenchmark-dev xvfb xauth xfonts-base gnuplot-nox
    fonts-noto fonts-noto-core fonts-noto-cjk fonts-noto-cjk-extra fonts-noto-color-emoji fonts-noto-extra
    fonts-noto-mono fonts-noto-ui-core fonts-noto-ui-extra fonts-noto-unhinted) ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# Fonts neither installed (a package may bring one in) nor unpacked yet.
fonts_to_unpack() {
  for package in "${unpacked_fonts[@]}"; do
    installed "$package" || [[ -d build-fonts/$package ]] || echo "$package"
  done
}
missing=()
for package in "${packages[@]}"; do installed "$package" || missing+=("$package"); done
[[ ${#missing[@]} -eq 0 && -z $(fonts_to_unpack) ]] && exit 0

sudo=""
if [[ ${#missing[@]} -gt 0 && $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. Run this again as root," >&2
    echo "or install sudo (as root: apt-get install sudo) and give yourself the right to use it." >&2
    exit 1
  fi
  sudo="sudo"
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
mapfile -t to_unpack < <(fonts_to_unpack)
if [[ ${#to_unpack[@]} -gt 0 ]]; then
  echo "Unpacking into build-fonts/, not installing: ${to_unpack[*]}"
  downloads=$(mktemp -d)
  trap 'rm -rf "$downloads"' EXIT
  # apt downloads as its own user where it runs as root.
  [[ $(id -u) -eq 0 ]] && chown _apt "$downloads"
  (cd "$downloads" && apt-get download -q "${to_unpack[@]}")
  mkdir -p build-fonts
  for package in "${to_unpack[@]}"; do
    rm -rf "build-fonts/$package.new"
    dpkg-deb -x "$downloads/${package}"_*.deb "build-fonts/$package.new"
    mv "build-fonts/$package.new" "build-fonts/$package"
  done
fi
