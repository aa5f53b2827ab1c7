#!/usr/bin/env bash
# The demo game in a window on a virtual display of its own, as
# tools/run-demo.sh --window plays it (tools/demo_game_run.sh --window: the
# test game server and the HTTP peer), played by xdotool clicks and typing:
# consent to the offered patch, login after the restart, a stage, three
# deploys, the result, quit. The host holds each window's first frame after
# a show (--hold-on-shots) while the X window is grabbed (xwd); each grab
# and each of the game's own frames of those windows equals the headless
# run's reference (±2). The runner ends by itself with the game, and its
# peers with it.
# usage: demo_window_run.sh BUILD_DIR WORK_DIR REFS_DIR
set -u
# The same run on any machine: times in UTC, texts in the C locale.
export TZ=UTC LC_ALL=C
build=$(cd "$1" && pwd) out=$2 refs=$(cd "$3" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out" && out=$(cd "$out" && pwd) || exit 1
cd "$out" || exit 1
fail() { echo "FAIL: demo window run: $*"; (cd "$out" && tail -n 5 run/host.out run/host.err runner.out 2>/dev/null); exit 1; }

xvfb_pid="" runner_pid="" host_pid="" grabber_pid=""
cleanup() {
  [ -n "$grabber_pid" ] && kill "$grabber_pid" 2>/dev/null
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  [ -n "$runner_pid" ] && wait "$runner_pid" 2>/dev/null  # it stops its peers
  # Xvfb can take a SIGTERM just before it sleeps and miss it: it is told
  # again until it is gone, and killed after a second.
  if [ -n "$xvfb_pid" ]; then
    for _ in $(seq 20); do
      kill "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
      case $(ps -o stat= -p "$xvfb_pid") in Z* | "") break ;; esac  # ended, not yet reaped
    done
    kill -KILL "$xvfb_pid" 2>/dev/null
  fi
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

ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$src/tools/demo_game_run.sh" --window "$build" "$out/run" - \
  --shot-windows shots --hold-on-shots > runner.out 2>&1 &
runner_pid=$!
for _ in $(seq 600); do
  host_pid=$(pgrep -P "$runner_pid" -x game_host)
  [ -n "$host_pid" ] && break
  kill -0 "$runner_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$host_pid" ] || fail "the runner started no host"
cd run || fail "no run folder"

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
# Each held frame is grabbed from the X server, once for all the shots the
# frame saved, and the host is let go on.
grab_held() {
  local seen=0 line held frame
  mkdir -p grabs
  while kill -0 "$host_pid" 2>/dev/null; do
    held=$(grep -c '^game_host: holding at frame ' host.out)
    while [ "$seen" -lt "$held" ]; do
      seen=$((seen + 1))
      line=$(grep '^game_host: holding at frame ' host.out | sed -n "${seen}p")
      frame=${line#game_host: holding at frame }
      frame=${frame%% *}
      xwd -id "$window" -silent > "grabs/frame_$frame.xwd" || echo "grab of frame $frame failed" >> grabs/failed.txt
      for shot in ${line#* for }; do echo "$frame $(basename "$shot")" >> grabs/held.txt; done
      kill -USR1 "$host_pid" 2>/dev/null
    done
    sleep 0.02
  done
}
grab_held &
grabber_pid=$!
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
kill -0 "$host_pid" 2>/dev/null && fail "the host did not quit"
host_pid=
wait "$grabber_pid"
grabber_pid=
wait "$runner_pid" || fail "the runner exited $?"
runner_pid=
grep -qx 'demo game: host exited 0; record in .*' ../runner.out || fail "the host did not exit 0"
# The runner's peers stop with it: nothing answers on their ports any more.
ports=$(sed -n 's/.*(server on port \([0-9]*\), HTTP peer on port \([0-9]*\)).*/\1 \2/p' ../runner.out)
[ -n "$ports" ] || fail "the runner named no peers"
for p in $ports; do
  for _ in $(seq 100); do (: < "/dev/tcp/127.0.0.1/$p") 2>/dev/null || continue 2; sleep 0.05; done
  fail "a peer still listens on port $p after the runner ended"
done
grep -q 'stopped by the game.s own end' host.out || fail "the game did not quit by itself"
grep -q '	BOX	' capture.txt && { grep '	BOX	' capture.txt; fail "a box was shown"; }
grep -qx 'DemoCombat: deploy at 1' host.out || fail "no deploy"
# The run's requests are the first of those the scenario expects.
grep -q '^summary: .*, 0 problems,' server.out || { grep -v '^REQ\|^REPLY' server.out | tail -5; fail "the server saw a problem"; }
[ -s grabs/failed.txt ] && fail "$(cat grabs/failed.txt)"
# Every window the run showed: the grab of its held frame, then the game's
# own frame of it.
for shot in DemoTitle DemoDownload DemoLogin DemoHome DemoStages DemoCombat DemoResult DemoHome_2; do
  grep -q " $shot.png\$" grabs/held.txt || fail "no held frame of $shot"
done
while read -r frame shot; do
  convert "xwd:grabs/frame_$frame.xwd" -alpha off "png24:grabs/$shot" || fail "grab of $shot unreadable"
  for picture in "grabs/$shot" "shots/$shot"; do
    "$build/tools/shot_compare/game_shot_compare" "$refs/$shot" "$picture" > compare.txt 2>&1 ||
      { cat compare.txt; fail "$picture"; }
  done
done < grabs/held.txt
grep -rlF -e demo-pass-2231 -e demo-session-4417 -e demo-device-8812 host.out host.err capture.txt server.out http.log \
  peer.out ../runner.out W && fail "a secret shows"
echo "demo window run passed"
