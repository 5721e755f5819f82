#!/usr/bin/env bash
# Builds the Debian package from the files git knows (committed or not), in a
# scratch folder so that the tree stays as it is, and lints it. The package,
# its .buildinfo and .changes, the build's log and lintian's report go to
# build-package/.
# DEB_BUILD_OPTIONS=nocheck skips the tests that the build runs.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without its tests the build needs none of their packages (the build profile
# of the same name).
if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]]; then
  export DEB_BUILD_PROFILES="nocheck${DEB_BUILD_PROFILES:+ $DEB_BUILD_PROFILES}"
fi
bash scripts/setup.sh --package
out=$PWD/build-package
rm -rf "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/quorvane"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do if [[ -e $file ]]; then printf '%s\0' "$file"; fi; done |
  tar --null --files-from=- -cf - | tar -xf - -C "$work/quorvane"
# The copy has nothing to clean.
(cd "$work/quorvane" && dpkg-buildpackage -b -us -uc -J"$(nproc)" --no-pre-clean) 2>&1 | tee "$work/build.log"

mkdir -p "$out"
shopt -s nullglob
mv "$work"/*.{changes,buildinfo,deb,ddeb} "$work/build.log" "$out"/
echo "Linting the package with lintian"
lintian --display-info --fail-on error,warning "$out"/*.changes 2>&1 | tee "$out/lintian.txt"
