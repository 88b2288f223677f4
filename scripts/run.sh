#!/usr/bin/env bash
# Sets everything up, builds the programs (CALVORA.REZ and CALVORA.HLP too)
# and starts the planner in this terminal with its data directory
# ${CALVORA_DATA:-$HOME/.local/share/calvora} (created when missing), where
# its tables and desktop file live. Arguments go to the planner (--data DIR
# among them names another directory).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/deps.sh" >&2
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCALVORA_TESTS=OFF -DCALVORA_BENCH=OFF >&2
cmake --build "$here/build" >&2
data="${CALVORA_DATA:-${HOME:?HOME is not set}/.local/share/calvora}"
mkdir -p -- "$data"
echo "calvora: data directory $data" >&2
export CALVORA_DATA="$data"
exec "$here/build/startup/calvora" "$@"
