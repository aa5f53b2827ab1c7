#!/bin/sh
# End to end: a data set whose window script fills a list with 30 item
# windows and a note pad with notes. Scripted touches tap an item's button,
# fling the list to its end, pull it past the end and let go, tap another
# item's button, then tap the strip that shifts the visible items out.
# Frames at rest, mid-scroll, pulled past the end, after the spring-back,
# mid-shift and after the shift equal their references; the handler calls
# (the item buttons' texts among them) equal the expected record.
# usage: ui_lists_run.sh GAME_HOST GAME_SHOT_COMPARE SOURCE_DIR WORK_DIR [update]
set -u
host=$1 compare=$2 src=$3 work=$4 update=${5:-}
rm -rf "$work"
mkdir -p "$work/data" "$work/W" "$work/shots"
fail() { echo "FAIL: $*"; exit 1; }
. "$src/tests/lib/data_set.sh"
demo_data_base "$src/demo" "$work/data"
for f in panel.png btn_normal.png btn_selected.png \
  slider_knob.png input_box.png; do
  cp "$src/demo/$f" "$work/data/"
done
cp "$src"/tests/script/ui_lists/* "$work/data/"
touch "$work/data/resourceMap.txt"
# View pixels, y down, at a fixed step of 1/32 s. The list spans x 60 to 480
# and y 100 to 580; the first item's button is near (400, 145).
cat > "$work/touches.txt" <<'TOUCHES'
# Tap the first item's button.
40 begin 1 400 145
42 end 1 400 145
# Fling the list up towards its end (a flat first move scrolls).
50 begin 2 270 540
51 move 2 285 535
52 move 2 285 480
53 move 2 285 420
54 move 2 285 360
55 move 2 285 300
56 end 2 285 300
# At rest at the end, pull it further up and hold (frame 160), let go: it
# springs back.
150 begin 3 270 500
151 move 3 285 495
152 move 3 285 460
153 move 3 285 420
154 move 3 285 380
162 end 3 285 380
# Tap the third item in view, item 28's button.
180 begin 4 400 331
182 end 4 400 331
# Tap the strip at the bottom right: the visible items shift out to the left
# (half way at frame 202) and are gone at the end.
200 begin 5 840 570
201 end 5 840 570
TOUCHES
frames="30 62 160 190 202 230"
"$host" --data "$work/data" --writable "$work/W" --dt 0.03125 --touches "$work/touches.txt" --frames 230 \
  --screenshot-at 30,62,160,190,202,230 --shots "$work/shots" --capture "$work/capture.txt" --fail-on-box \
  > "$work/run.out" 2>&1 || fail "the run: $(tail -5 "$work/run.out")"
grep -qxF "ListWatch: shift out 0" "$work/run.out" || fail "no shift out: $(grep ListWatch "$work/run.out")"
grep "	CALL	" "$work/capture.txt" > "$work/calls.txt"
if [ "$update" = update ]; then
  for f in $frames; do cp "$work/shots/frame_$f.png" "$src/tests/shots/script_ui_lists_$f.png"; done
  cp "$work/calls.txt" "$src/tests/shots/script_ui_lists_expected.txt"
fi
diff "$src/tests/shots/script_ui_lists_expected.txt" "$work/calls.txt" > "$work/calls.diff" \
  || fail "calls: $(head -20 "$work/calls.diff")"
for f in $frames; do
  "$compare" "$src/tests/shots/script_ui_lists_$f.png" "$work/shots/frame_$f.png" > "$work/compare_$f.txt" 2>&1 \
    || fail "frame $f: $(cat "$work/compare_$f.txt")"
done
echo "ui lists run passed"
