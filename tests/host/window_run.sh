#!/usr/bin/env bash
# The host in a window on a virtual display of its own (Xvfb on a free display
# number, no TCP). One case per call:
#   shot       the window after frame 10 (grabbed from the X server) equals
#              the headless screenshot of frame 10, at its size and, after a
#              resize, at half of it
#   click      a mouse click and the back and menu keys through the window
#              reach the handlers the scripted touches reach
#   typing     a click into the demo's name box and typing through the window
#              draw the frame the scripted tap and typing draw
#   lifecycle  minimise, restore and close: background, foreground, then the
#              director's end and the purges, in that order
#   nodisplay  no display: the host says so and exits 2
#   displaylost  the display dies under the running host: one line, its
#              temporary writable folder removed, exit 1
#   sound      a window plays its sound through SDL without being asked (here
#              into SDL's disk audio driver, whose file gets the samples)
# usage: window_run.sh CASE HOST DATA OUT SHOT_COMPARE WINDOW_CLOSE EXPECTED_DIR
set -euo pipefail
case_name=$1 host=$2 data=$3 out=$4 compare=$5 closer=$6 expected=$7
rm -rf "$out" && mkdir -p "$out"

if [ "$case_name" = nodisplay ]; then
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY "$host" --data "$data" --writable "$out/w" --window --frames 5 \
    > "$out/stdout.txt" 2> "$out/stderr.txt"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || { echo "exit $rc, want 2"; exit 1; }
  grep -q "cannot open a window: no display" "$out/stderr.txt" || { cat "$out/stderr.txt"; exit 1; }
  exit 0
fi

xvfb_pid="" host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
exec 3> "$out/display.txt"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 2> "$out/xvfb.txt" &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$out/display.txt" ] && break; sleep 0.05; done
[ -s "$out/display.txt" ] || { echo "Xvfb did not start"; cat "$out/xvfb.txt"; exit 1; }
export DISPLAY=":$(head -n1 "$out/display.txt")"
# The number comes as the server starts listening; on a loaded machine a
# client may still be turned away for a moment.
for _ in $(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.05; done

# Waits until the host holds at frame $1.
wait_hold() {
  for _ in $(seq 600); do
    grep -q "holding at frame $1\$" "$out/stdout.txt" 2>/dev/null && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q "holding at frame $1\$" "$out/stdout.txt" || { echo "the host never held at $1"; cat "$out/stdout.txt"; exit 1; }
}

# Waits until the started host holds at its first frame to hold at.
first_hold() {
  for _ in $(seq 600); do
    grep -q "holding at frame" "$out/stdout.txt" 2>/dev/null && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q "holding at frame" "$out/stdout.txt" || { echo "the host never held"; cat "$out/stdout.txt"; exit 1; }
}

# Starts the windowed host (extra options in "$@"), waits until it holds.
# Under the address sanitizer its leak check is off: the display driver and
# the desktop-bus library keep allocations to the end, the driver's lost from
# view once unloaded, so no suppression can name them.
start_host() {
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$host" --data "$data" --writable "$out/w" --window --audio recording --capture "$out/capture.txt" "$@" > "$out/stdout.txt" 2>&1 &
  host_pid=$!
  first_hold
  window=$(sed -n 's/^game_host: window \(0x[0-9a-f]*\) open.*/\1/p' "$out/stdout.txt")
  [ -n "$window" ] && [ "$window" != 0x0 ] || { echo "no window id"; exit 1; }
  sleep 0.2  # the X server has the last frame's picture
}
finish_host() {
  local rc=0
  wait "$host_pid" || rc=$?
  host_pid=""
  [ "$rc" -eq 0 ] || { echo "host exit $rc"; cat "$out/stdout.txt"; exit 1; }
}

case "$case_name" in
shot)
  "$host" --data "$data" --writable "$out/hw" --shots "$out" --frames 10 --screenshot-at 10 > /dev/null
  start_host --frames 12 --hold-at 10
  xwd -id "$window" -silent > "$out/window.xwd"
  # Half the size: the same frame, each window pixel the mean of 2x2.
  xdotool windowsize --sync "$window" 568 320
  sleep 0.3
  xwd -id "$window" -silent > "$out/half.xwd"
  kill -USR1 "$host_pid"
  finish_host
  grep -q "	APP	surface 568x320" "$out/capture.txt" || { echo "no new surface"; exit 1; }
  # The window has no alpha; the frame's own is left out of the comparison.
  convert "xwd:$out/window.xwd" -alpha off "png24:$out/window_10.png"
  convert "xwd:$out/half.xwd" -alpha off "png24:$out/half_10.png"
  convert "$out/frame_10.png" -alpha off "png24:$out/headless_10.png"
  convert "$out/headless_10.png" -filter box -resize 568x320 "png24:$out/headless_half_10.png"
  "$compare" "$out/headless_10.png" "$out/window_10.png"
  "$compare" "$out/headless_half_10.png" "$out/half_10.png"
  ;;
click)
  # The title's start area (tools/demo_taps.txt) once the title is up.
  start_host --frames 70 --hold-at 50
  xdotool mousemove --window "$window" 568 460 click 1
  xdotool windowfocus --sync "$window" key Escape key F1
  sleep 0.3
  kill -USR1 "$host_pid"
  finish_host
  grep -E '	(CALL|KEY)	' "$out/capture.txt" | cut -f2- | grep -E 'DemoTitle_OnStart|DemoPageA_OnShow|^KEY' \
    | diff "$expected/window_click_expected.txt" -
  ;;
typing)
  # Headless, the tap and the typing as scripts, one frame after each hold.
  printf '41 begin 1 240 555\n41 end 1 240 555\n' > "$out/taps.txt"
  printf '46 text Alicx\n46 backspace\n46 text e!\n46 enter\n' > "$out/typed.txt"
  "$host" --data "$data" --writable "$out/hw" --shots "$out/headless" --touches "$out/taps.txt" \
    --type "$out/typed.txt" --frames 60 --screenshot-at 60 > /dev/null
  start_host --frames 60 --hold-at 40,45 --shots "$out/window" --screenshot-at 60
  xdotool mousemove --window "$window" 240 555 click 1
  sleep 0.2
  kill -USR1 "$host_pid"
  wait_hold 45
  xdotool windowfocus --sync "$window" type --delay 20 "Alicx"
  xdotool key BackSpace type "e!"
  xdotool key Return
  sleep 0.3
  kill -USR1 "$host_pid"
  finish_host
  "$compare" "$out/headless/frame_60.png" "$out/window/frame_60.png"
  ;;
lifecycle)
  start_host --frames 100000 --hold-at 45
  xdotool windowunmap --sync "$window"
  sleep 0.3
  kill -USR1 "$host_pid"  # frames go on, in the background
  sleep 0.5
  xdotool windowmap --sync "$window"
  sleep 0.5
  "$closer" "$window"
  finish_host
  grep -q "stopped by the window's close" "$out/stdout.txt" || { cat "$out/stdout.txt"; exit 1; }
  # The managers ran in every frame but those in the background: the frame
  # loop stopped there and started again.
  ran=$(sed -n 's/^game_host: ran \([0-9]*\) frames.*/\1/p' "$out/stdout.txt")
  updates=$(sed -n 's/.* CGameStateManager \([0-9]*\) .*/\1/p' "$out/stdout.txt")
  [ "$updates" -gt 46 ] && [ "$updates" -lt "$ran" ] \
    || { echo "frames $ran, state manager updates $updates"; exit 1; }
  # From the window's first event on (what the demo plays before is its own).
  grep -E '	(APP|AUDIO)	' "$out/capture.txt" | sed -n '/	APP	/,$p' | cut -f2- \
    | diff "$expected/window_lifecycle_expected.txt" -
  ;;
displaylost)
  # The display dies under the running host: the display library's one line
  # says so, the temporary writable folder the host made is removed, exit 1.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$host" --data "$data" --window --audio recording --frames 100000 \
    --hold-at 20 > "$out/stdout.txt" 2> "$out/stderr.txt" &
  host_pid=$!
  first_hold
  made=$(sed -n "s/^game_host: launched .* writable '\(.*\)'\$/\1/p" "$out/stdout.txt")
  [ -n "$made" ] && [ -d "$made" ] || { echo "no temporary writable folder"; cat "$out/stdout.txt"; exit 1; }
  kill "$xvfb_pid"
  xvfb_pid=""
  rc=0
  wait "$host_pid" || rc=$?
  host_pid=""
  [ "$rc" -eq 1 ] || { echo "exit $rc, want 1"; cat "$out/stderr.txt"; exit 1; }
  [ "$(wc -l < "$out/stderr.txt")" -eq 1 ] && grep -q "connection to .* broken" "$out/stderr.txt" \
    || { echo "stderr:"; cat "$out/stderr.txt"; exit 1; }
  [ ! -e "$made" ] || { echo "$made is left"; exit 1; }
  ;;
sound)
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.raw" ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$host" --data "$data" --writable "$out/w" --window --frames 60 > "$out/stdout.txt" 2>&1 \
    || { echo "host exit $?"; cat "$out/stdout.txt"; exit 1; }
  grep -q "sound through the sdl backend" "$out/stdout.txt" || { cat "$out/stdout.txt"; exit 1; }
  # Samples that are not all silence: the demo's start-up effect.
  [ -s "$out/sound.raw" ] && od -An -v -tx1 "$out/sound.raw" | tr -d ' \n' | grep -q '[1-9a-f]' \
    || { echo "no sound written"; ls -l "$out"; exit 1; }
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
