#!/usr/bin/env bash
# Sets everything up, builds the programs and starts the planner in this
# terminal, in the current directory (where its tables live). Arguments go to
# the planner.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/deps.sh" >&2
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCALVORA_TESTS=OFF -DCALVORA_BENCH=OFF >&2
cmake --build "$here/build" >&2
exec "$here/build/startup/calvora" "$@"
