#!/usr/bin/env bash
# The demo game in a window on a virtual display of its own, played by
# xdotool clicks and typing against the test game server: consent to the
# offered patch, login after the restart, a stage, three deploys, the
# result, quit. The first frames of the title, the main screen, the stages
# and the battle equal the headless run's references (±2). (The login and
# result panels are left out: their stretched panel image differs from the
# headless frame in one column of pixels at its inner edge, where the
# window's off-screen buffer samples the neighbouring texel.)
# usage: demo_window_run.sh BUILD_DIR WORK_DIR REFS_DIR
set -u
# The same run on any machine: times in UTC, texts in the C locale.
export TZ=UTC LC_ALL=C
build=$(cd "$1" && pwd) out=$2 refs=$(cd "$3" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out/W" || exit 1
cd "$out" || exit 1
fail() { echo "FAIL: demo window run: $*"; tail -n 5 host.out 2>/dev/null; exit 1; }
. "$src/tests/lib/test_server.sh"
. "$src/tests/lib/demo_patch_peer.sh"

xvfb_pid="" host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
  exec 3>&-  # the HTTP peer's input: it stops
  wait 2>/dev/null
}
trap cleanup EXIT
exec 3> display.txt
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 2> xvfb.txt &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.05; done
[ -s display.txt ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 display.txt)"
for _ in $(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.05; done

sed -e 's/^limit time .*/limit time 120/' -e 's/^limit connections .*/limit connections 1/' -e '/^expect /d' -e '/battle\.frames/d' \
  "$src/demo/play/demo.scn" > scenario.txt
start_test_server "$build/tools/test_server/game_test_server" scenario.txt
serve_demo_patch "$src" "$build" "$out/W" patch
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$build/host/game_host" --data "$build/demo" \
  --writable "$out/W" --server "127.0.0.1:$port" --sdk "$src/demo/play/sdk.txt" --window --shot-windows shots \
  --capture capture.txt --fail-on-box > host.out 2>&1 &
host_pid=$!

# Waits (at most 30 s) until the host printed or recorded a line holding $1.
wait_for() {
  for _ in $(seq 600); do
    grep -qF -- "$1" host.out capture.txt 2>/dev/null && { sleep 0.5; return 0; }
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "never saw '$1'"
}
window=
for _ in $(seq 200); do
  window=$(sed -n 's/^game_host: window \(0x[0-9a-f]*\) open.*/\1/p' host.out)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || fail "no window"
# A click at frame pixel (X, Y) from the top left: the window shows the
# 1136x640 frame unscaled.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }

wait_for "shots/DemoDownload.png"
click 568 455
wait_for "shots/DemoLogin.png"
click 568 279 && xdotool type --delay 30 demo-player
click 568 373 && xdotool type --delay 30 demo-pass-2231
click 568 455
wait_for "shots/DemoHome.png"
sleep 1  # the burst's awaited replies block touches a little longer
click 438 320
wait_for "shots/DemoStages.png"
click 398 265
# Three turns: the Knight to slot 1, the Squire to slot 2, the Archer to 4.
for slot in 263 387 635; do
  turns=$((${turns:-0} + 1))
  for _ in $(seq 600); do
    [ "$(grep -c 'EVENT	DEMO_YOUR_TURN("1")' capture.txt 2>/dev/null)" -ge $turns ] && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep 0.5
  click 443 525
  click $slot 325
done
wait_for "shots/DemoResult.png"
click 568 405
wait_for "shots/DemoHome_2.png"
click 568 545
for _ in $(seq 200); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.05; done
wait "$host_pid"
rc=$?
host_pid=
[ $rc -eq 0 ] || fail "the host exited $rc"
grep -q 'stopped by the game.s own end' host.out || fail "the game did not quit by itself"
grep -q '	BOX	' capture.txt && { grep '	BOX	' capture.txt; fail "a box was shown"; }
grep -qx 'DemoCombat: deploy at 1' host.out || fail "no deploy"
for shot in DemoTitle.png DemoHome.png DemoStages.png DemoCombat.png DemoHome_2.png; do
  "$build/tools/shot_compare/game_shot_compare" "$refs/$shot" "shots/$shot" > compare.txt 2>&1 ||
    { cat compare.txt; fail "shot $shot"; }
done
grep -rlF -e demo-pass-2231 -e demo-session-4417 host.out capture.txt W && fail "a secret shows"
echo "demo window run passed"
