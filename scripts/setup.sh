#!/usr/bin/env bash
# Installs from Debian's packages what building needs (with --test, also what
# testing needs; with --package, also what building, linting and installing
# the Debian package needs; with --screenshot, what taking the README's
# pictures needs; with --bench, what the benchmarks need), and only what is
# missing.
set -euo pipefail

# The black-and-white output draws with the X core fonts of xfonts-base. The
# tests try the window under the GTK 2 themes and fonts desktops set, and draw
# "Sans" in DejaVu Sans, the design's font: named here, since on a fresh
# Debian 13 the other fonts stand in for it and nothing brings it in.
packages=(build-essential cmake pkg-config libgtk2.0-dev libx11-dev libglib2.0-dev-bin libgail-common mplayer xfonts-base)
test_packages=(libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils x11-xserver-utils
  xsettingsd openbox ffmpeg tmux desktop-file-utils appstream
  dbus at-spi2-core libatk-adaptor libatspi2.0-dev
  gnome-themes-extra gnome-accessibility-themes gtk2-engines fonts-dejavu-core fonts-cantarell fonts-urw-base35 fonts-noto-core)
case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  --package) packages+=("${test_packages[@]}" dpkg-dev debhelper fakeroot lintian git man-db) ;;
  --screenshot) packages+=(xvfb xauth xdotool x11-xserver-utils imagemagick ffmpeg xfonts-base xterm) ;;
  # The start-up figures are taken with the fonts desktops install: fonts-noto
  # with what it recommends, which makes fontconfig slower to match and sort.
  --bench) packages+=(libbenchmark-dev xvfb xauth xfonts-base gnuplot-nox
    fonts-noto fonts-noto-core fonts-noto-cjk fonts-noto-cjk-extra fonts-noto-color-emoji fonts-noto-extra
    fonts-noto-mono fonts-noto-ui-core fonts-noto-ui-extra fonts-noto-unhinted) ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. Run this again as root," >&2
    echo "or install sudo (as root: apt-get install sudo) and give yourself the right to use it." >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
