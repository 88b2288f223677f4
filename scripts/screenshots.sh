#!/usr/bin/env bash
# Regenerates the README's screenshots in docs/screenshots/: builds the
# planner and calvora-screenshot (in build/, or the build directory given as
# the argument), which drives the planner's first run in a pseudo-terminal
# and renders the harness's cell grid of each step to PNG. Needs libpng,
# FreeType and the DejaVu fonts (installed here when missing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
bash "$here/scripts/deps.sh" >&2
pkgs=(libpng-dev libfreetype-dev fonts-dejavu-core)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALVORA_BENCH=OFF >&2
cmake "$build" >/dev/null
cmake --build "$build" --target calvora calvora_data_files calvora-screenshot >&2
out="$here/docs/screenshots"
CALVORA_BUILD_DIR="$build" "$build/tests/e2e/screenshot/calvora-screenshot" "$out"
