#!/bin/sh
# End to end: a data set whose window slides five pictures in (from the
# right, the left, above, below and by scale) when it shows, and out again on
# a scripted tap, through Global's UINodeFadeIn and UINodeFadeOut. Frames in
# the middle and at the end of both slides equal their references, with
# partial redraw off and on; the tap's handler prints where it landed.
# usage: fades_run.sh GAME_HOST GAME_SHOT_COMPARE SOURCE_DIR WORK_DIR on|off [update]
set -u
host=$1 compare=$2 src=$3 work=$4 partial=$5 update=${6:-}
rm -rf "$work"
mkdir -p "$work/data" "$work/W" "$work/shots"
fail() { echo "FAIL: $*"; exit 1; }
. "$src/tests/lib/data_set.sh"
demo_data_base "$src/demo" "$work/data"
cp "$src/demo/panel.png" "$work/data/"
cp "$src"/tests/script/fades/* "$work/data/"
touch "$work/data/resourceMap.txt"
# The tap at frame 60 lands in the bottom strip (view pixels, y down).
printf '60 begin 1 500 600\n61 end 1 500 600\n' > "$work/taps.txt"
frames="20 40 76 100"
"$host" --data "$work/data" --writable "$work/W" --dt 0.03125 --touches "$work/taps.txt" --frames 100 \
  --screenshot-at 20,40,76,100 --shots "$work/shots" --partial-redraw "$partial" --fail-on-box \
  > "$work/run.out" 2>&1 || fail "the run: $(tail -5 "$work/run.out")"
grep -qxF "FadeWatch: touch at 500, 40" "$work/run.out" || fail "no touch position: $(grep FadeWatch "$work/run.out")"
[ "$(grep -c '^FadeWatch: UINodeFade\(In\|Out\) [0-4] 1$' "$work/run.out")" -eq 10 ] || fail "not ten slides of 1 s"
for f in $frames; do
  if [ "$update" = update ]; then cp "$work/shots/frame_$f.png" "$src/tests/shots/script_fades_$f.png"; fi
  "$compare" "$src/tests/shots/script_fades_$f.png" "$work/shots/frame_$f.png" > "$work/compare_$f.txt" 2>&1 \
    || fail "frame $f: $(cat "$work/compare_$f.txt")"
done
echo "fades run passed"
