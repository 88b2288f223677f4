#!/usr/bin/env bash
# Builds the Debian package of the three programs, their data files and man
# pages (prefix /usr, dependencies from dpkg-shlibdeps) in build-package/
# (or the build directory given as the argument), and prints its path.
# Install it with: sudo apt-get install ./calvora_*.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/deps.sh" >&2
for tool in dpkg-shlibdeps dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (apt-get install dpkg-dev)" >&2; exit 1; }
done
out="${1:-$here/build-package}"
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX=/usr -DCALVORA_TESTS=OFF -DCALVORA_BENCH=OFF >&2
cmake --build "$out" >&2
(cd "$out" && cpack -G DEB >&2)
ls -1 "$out"/calvora_*.deb
