#!/usr/bin/env bash
# Installs what is needed, builds the host and runs it on the bundled demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$(nproc)" --target game_host demo_data
"$build/host/game_host" --data "$build/demo" --seconds 3 --print-events "$@"
