#!/usr/bin/env bash
# Plays the demo game headless once (tools/demo_game_run.sh, checked as in
# the test command) with the host's frame statistics, then prints them per
# window beside the frame budget and an empty scene's frame:
#   bench/demo_frames/run.sh [BUILD_DIR]      (default build/release)
# Needs game_host, game_test_server, game_battle, demo_data and
# bench_demo_frames built in BUILD_DIR (a Release build for figures).
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
work=$build/demo_frames_run
"$src/tools/demo_game_run.sh" "$build" "$work" - --frame-stats frames.tsv > "$work.out" 2>&1 || {
  cat "$work.out"
  exit 1
}
exec "$build/bench/demo_frames/bench_demo_frames" "$work/frames.tsv"
