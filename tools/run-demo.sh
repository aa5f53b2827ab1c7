#!/usr/bin/env bash
# Installs what is needed, builds the host, the test game server and the
# demo data optimised, and plays the demo game once against the test server
# and the HTTP peer (server list, resource server) on 127.0.0.1: the scripted
# player (demo/play/player.txt) agrees to the offered patch, logs in after
# the restart on it, opens the stages, plays a local battle, reads the result
# and quits. The run is
# checked (tools/demo_game_run.sh) and a shot of every window is saved; the
# last line names their folder. With --window the same game opens in a
# desktop window against the same server, for the mouse. Further options go
# to the host (e.g. --audio sdl).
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
cmake --build "$build" -j "$(nproc)" --target game_host game_test_server game_shot_compare game_battle game_pack demo_data
if [ "${1:-}" = --window ]; then
  shift
  exec tools/demo_game_run.sh --window "$build" "$build/demo_window" - "$@"
fi
exec tools/demo_game_run.sh "$build" "$build/demo_run" tests/shots/demo_game "$@"
