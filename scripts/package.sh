#!/usr/bin/env bash
# Builds the Debian package of the three programs, their data files, man
# pages and bash completion (debian/: debhelper, the distribution's
# hardening flags, stripped programs with their debug symbols in
# calvora-dbgsym) from a copy of this tree in build-package/ (or the
# directory given as the argument), and prints the path of the .deb.
# Installs, when missing, only what building the package needs.
# Install it with: sudo apt-get install ./build-package/calvora_*.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$here/build-package}" && cd "${1:-$here/build-package}" && pwd)"

# Build-Depends of debian/control, and the tools that run the build.
pkgs=(dpkg-dev debhelper fakeroot cmake ninja-build g++ pkg-config
      libvterm-dev libical-dev libcups2-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# dpkg-buildpackage works in the source tree and writes beside it: a copy
# of the tree (without build trees and git) keeps both inside $out.
version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
src="$out/calvora-$version"
rm -rf -- "$src" "$out"/calvora_* "$out"/calvora-dbgsym_*
mkdir -p -- "$src"
tar -C "$here" --exclude='./build*' --exclude=./.git --exclude=./docs/screenshots -cf - . | tar -C "$src" -xf -
jobs="$(nproc)"
[ "$jobs" -gt 6 ] && jobs=6
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc >&2)
ls -1 "$out"/calvora_"$version"_*.deb
