#!/usr/bin/env bash
# Installs what is needed, builds the host and runs it on the bundled demo data,
# saving the title window at frame 40. With --window the demo opens in a
# desktop window instead and runs until the window is closed.
set -euo pipefail
usage="usage: tools/run-demo.sh [--window] [GAME_HOST OPTIONS...]"
case "${1:-}" in
  -h|--help)
    cat <<EOF
Installs what is needed, builds the host (BUILD_DIR, default build/release)
and runs the bundled demo: 3 s of game time with every event printed, the
title window saved as BUILD_DIR/shots/frame_40.png.
$usage
  --window    open the demo in a desktop window instead, with sound, until
              the window is closed
  -h, --help  print this help and exit
Any further options go to game_host (game_host --help lists them).
EOF
    exit 0 ;;
  --window|--*|"") ;;  # the host refuses the options it does not know
  *) echo "run-demo.sh: unknown argument '$1'" >&2; echo "$usage" >&2; exit 2 ;;
esac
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
