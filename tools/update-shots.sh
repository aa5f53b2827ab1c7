#!/usr/bin/env bash
# Makes the committed screenshot references anew from a build's programs.
# References change only through this script: run it after a change that is
# meant to alter what is drawn, look at the pictures, and commit them.
#   tools/update-shots.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
usage="usage: tools/update-shots.sh [BUILD_DIR]"
case "${1:-}" in
  -h|--help)
    cat <<EOF
Makes the committed screenshot references (tests/shots/*.png) anew with a
build's game_showcase and game_host; look at the pictures, then commit them.
$usage
  BUILD_DIR   the build whose programs draw (default build/test)
  -h, --help  print this help and exit
EOF
    exit 0 ;;
  -*) echo "update-shots.sh: unknown option '$1'" >&2; echo "$usage" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/test}" && pwd)
cmake --build "$build" --target game_showcase game_host demo_data game_test_server game_shot_compare
for glyphs in fake freetype; do
  "$build/tools/showcase/game_showcase" --data "$build/demo" --shots tests/shots --glyphs "$glyphs" \
    --frames 40 --screenshot-at 40
done
# The demo's title window.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --shots "$shots" --frames 41 --screenshot-at 40 > /dev/null
cp "$shots/frame_40.png" tests/shots/demo_title_40.png
rm -rf "$shots"
# The title window's skeleton at three frames of its loop.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --shots "$shots" --frames 120 --screenshot-at 40,55,70 > /dev/null
for f in 40 55 70; do cp "$shots/frame_$f.png" "tests/shots/demo_skeleton_$f.png"; done
rm -rf "$shots"
# A script's skeleton sprite and its logo on a Catmull-Rom curve (the data
# set the configure step puts in the build's tests/script/ex_shots_data).
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/tests/script/ex_shots_data" --writable "$shots/w" --shots "$shots" \
  --frames 75 --screenshot-at 40,55,70 > /dev/null
for f in 40 55 70; do cp "$shots/frame_$f.png" "tests/shots/script_ex_$f.png"; done
rm -rf "$shots"
# The demo played by scripted taps: the first page of group 3 at frame 100,
# the modal dialogue over it at frame 150 (frame 40 is the title above).
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" \
  --touches tools/demo_taps.txt --frames 160 --screenshot-at 100,150 > /dev/null
cp "$shots/frame_100.png" tests/shots/demo_taps_100.png
cp "$shots/frame_150.png" tests/shots/demo_taps_150.png
rm -rf "$shots"
# The demo's texts: the greetings at frame 40, the name box typed into at 120.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" \
  --touches tools/demo_text_taps.txt --type tools/demo_text_typed.txt --frames 130 --screenshot-at 40,120 > /dev/null
cp "$shots/frame_40.png" tests/shots/demo_text_40.png
cp "$shots/frame_120.png" tests/shots/demo_text_120.png
rm -rf "$shots"
# The demo's password box typed into at 120: stars, never the text.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" \
  --touches tools/demo_masked_taps.txt --type tools/demo_masked_typed.txt --frames 130 --screenshot-at 120 > /dev/null
cp "$shots/frame_120.png" tests/shots/demo_text_masked_120.png
rm -rf "$shots"
# The widgets page: the held button, the counter half way and at the end.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" --dt 0.03125 \
  --touches tools/demo_widgets_taps.txt --frames 185 --screenshot-at 110,128,182 > /dev/null
for f in 110 128 182; do cp "$shots/frame_$f.png" "tests/shots/demo_widgets_$f.png"; done
rm -rf "$shots"
# The lists page: after the spring back, a lifted card, the shared list coasting.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" --dt 0.03125 \
  --touches tools/demo_lists_taps.txt --frames 430 --screenshot-at 115,165,190 > /dev/null
for f in 115 165 190; do cp "$shots/frame_$f.png" "tests/shots/demo_lists_$f.png"; done
rm -rf "$shots"
# The notes page: the announcement flashing in, then the chat log coasted
# back while the two announcements pass.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" --dt 0.03125 \
  --touches tools/demo_notes_taps.txt --frames 330 --screenshot-at 82,190 > /dev/null
for f in 82 190; do cp "$shots/frame_$f.png" "tests/shots/demo_notes_$f.png"; done
rm -rf "$shots"
# The host's touch layer: frame 12 of the scripted touches.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" --touch-layer \
  --touches tests/shots/touch_layer_touches.txt --frames 20 --screenshot-at 12 > /dev/null
cp "$shots/frame_12.png" tests/shots/host_touch_layer_12.png
rm -rf "$shots"
# The login's failure prompts, each shot before its Retry (and each run's
# record of requests and events) through the login runs against the test
# server.
for c in wrong_password server_down task_list_silent closed_in_burst error_code_2; do
  work=$(mktemp -d)
  sh tests/player/login_run.sh "$c" "$build/host/game_host" "$build/tools/test_server/game_test_server" \
    "$build/tools/shot_compare/game_shot_compare" "$build/demo" "$PWD/tools/test_server/scenarios" \
    "$PWD/tests/player/login_expected" "$PWD/tests/shots" "$work/run" update
  rm -rf "$work"
done
# The effects page opened from page A, at three frames of a fixed 1/32 s step.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" --dt 0.03125 \
  --touches tools/demo_effects_taps.txt --frames 131 --screenshot-at 100,115,130 > /dev/null
for f in 100 115 130; do cp "$shots/frame_$f.png" "tests/shots/demo_effects_$f.png"; done
# The title window with the debug labels: the traffic counters bottom right.
shots=$(mktemp -d)
"$build/host/game_host" --data "$build/demo" --writable "$shots/w" --shots "$shots" --debug-labels \
  --frames 41 --screenshot-at 40 > /dev/null
cp "$shots/frame_40.png" tests/shots/demo_debug_labels_40.png
rm -rf "$shots"
# Pictures sliding in and out through the script fade functions.
work=$(mktemp -d)
sh tests/script/e2e/fades_run.sh "$build/host/game_host" "$build/tools/shot_compare/game_shot_compare" "$PWD" \
  "$work/run" off update
rm -rf "$work"
# A script's list of item windows and its note pad, flung and shifted out.
work=$(mktemp -d)
sh tests/script/e2e/ui_lists_run.sh "$build/host/game_host" "$build/tools/shot_compare/game_shot_compare" "$PWD" \
  "$work/run" update
rm -rf "$work"
# The demo game played to its end: each window at its first frame shown.
work=$(mktemp -d)
tools/demo_game_run.sh "$build" "$work/run"
mkdir -p tests/shots/demo_game
rm -f tests/shots/demo_game/*.png
cp "$work/run/shots/"*.png tests/shots/demo_game/
rm -rf "$work"
# The demo game's fault runs: each window of the run, its prompt included.
fault_cases="wrong_password social_refused list_refused patch_md5 patch_sign server_closes"
for case in $fault_cases; do
  mkdir -p "tests/shots/demo_game/$case"
  rm -f "tests/shots/demo_game/$case/"*.png
  work=$(mktemp -d)
  tests/host/demo_fault_run.sh "$case" "$build" "$work/run" "tests/shots/demo_game/$case" || true
  cp "$work/run/shots/"*.png "tests/shots/demo_game/$case/"
  rm -rf "$work"
done
ls -l tests/shots tests/shots/demo_game
for case in $fault_cases; do ls -l "tests/shots/demo_game/$case"; done
