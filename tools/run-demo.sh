#!/usr/bin/env bash
# Installs what is needed, builds the host and runs it on the bundled demo data,
# saving the title window at frame 40. With --window the demo opens in a
# desktop window instead and runs until the window is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$(nproc)" --target game_host demo_data
if [ "${1:-}" = "--window" ]; then
  shift
  exec "$build/host/game_host" --data "$build/demo" --window "$@"
fi
# Frame 40 (the title window) is saved as $build/shots/frame_40.png.
"$build/host/game_host" --data "$build/demo" --seconds 3 --print-events \
  --screenshot-at 40 --shots "$build/shots" "$@"
