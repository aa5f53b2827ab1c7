#!/usr/bin/env bash
# The scripted player's steps on the bundled demo, one case a run:
#   player_run.sh CASE GAME_HOST DEMO_DATA OUT_DIR
# Each case writes its touch script, runs the host and checks the exit code,
# the failure line and the shots (and the frame statistics file).
set -u
case_name=$1 host=$2 data=$3 out=$4
rm -rf "$out" && mkdir -p "$out"
script="$out/player.txt"
want_rc=0 want_err="" want_shots="" frames=80 extra=()
# From the title to the lists page: 30 cards in a list showing four and a
# bit of them, and a shared list of 200 slots with the first eight loaded.
to_lists=("wait window DemoTitle 2" "tap DemoTitle Start" "wait window DemoPageA 2" "tap DemoPageA Lists"
  "wait window DemoLists 2")
refused_row() {
  printf '%s\n' "${to_lists[@]}" "tap DemoLists $1" > "$script"
  want_rc=1 want_err="line 6: tap DemoLists $1: $2" frames=200
}
case "$case_name" in
  tap_list_rows)
    # A card's button says which card it is: the taps reach the rows named,
    # the first and one further down, each answering its own wait.
    printf '%s\n' "${to_lists[@]}" "tap DemoLists Cards 2 Pick" "wait event DEMO_CARD_PICKED=3 1" \
      "tap DemoLists Cards 0 Pick" "wait event DEMO_CARD_PICKED=1 1" "tap DemoLists Cards 3 Pick" \
      "wait event DEMO_CARD_PICKED=4 1" > "$script"
    frames=200 ;;
  # A tap on a row the lists page cannot offer: its line names it (line 6).
  tap_list_row_past_end) refused_row "Cards 30 Pick" "the list has 30 rows" ;;
  tap_list_row_out_of_view) refused_row "Cards 5 Pick" "the row is out of the list's view" ;;
  tap_list_row_not_loaded) refused_row "Shared 150 Slot" "the row is not loaded" ;;
  tap_list_row_widget_missing) refused_row "Cards 1 NoSuchWidget" "the row has no widget of that name" ;;
  tap_not_a_list)
    printf '%s\n' "wait window DemoTitle 2" "tap DemoTitle Start 0 Pick" > "$script"
    want_rc=1 want_err="line 2: tap DemoTitle Start 0 Pick: the window has no list of that name" ;;
  plays)
    # Two taps on the title's start area switch between the pages of one
    # group; each show is a shot, the second show of a window numbered.
    printf '%s\n' "# comment" "wait event DEMO_LOGIC_READY=DemoHello 1" "wait window DemoTitle 2" "tap DemoTitle Start" "wait window DemoPageA 2" \
      "tap DemoTitle Start" "wait window DemoPageB 2" "tap DemoTitle Start" "wait window DemoPageA 2" \
      "wait event DEMO_TICK 2" > "$script"
    want_shots="DemoTitle.png DemoPageA.png DemoPageB.png DemoPageA_2.png DEMO_TICK.png DEMO_LOGIC_READY_DemoHello.png"
    extra=(--shot-on DEMO_TICK --shot-on DEMO_LOGIC_READY=DemoHello --shot-on DEMO_LOGIC_READY=DemoMain7) ;;
  window_never_shows)
    printf '%s\n' "wait window DemoTitle 2" "wait window DemoDialog 0.5" > "$script"
    want_rc=1 want_err="line 2: wait window DemoDialog: not met within 0.5 s" ;;
  event_argument_differs)
    printf '%s\n' "" "wait event DEMO_LOGIC_READY=9 0.5  # never" > "$script"
    want_rc=1 want_err="line 2: wait event DEMO_LOGIC_READY=9: not met within 0.5 s" ;;
  event_before_a_tap_does_not_count)
    # DEMO_LOGIC_READY came before the tap: the wait after the tap needs a new one.
    printf '%s\n' "wait window DemoTitle 2" "tap DemoTitle Start" "wait event DEMO_LOGIC_READY 0.5" > "$script"
    want_rc=1 want_err="line 3: wait event DEMO_LOGIC_READY: not met within 0.5 s" ;;
  one_event_answers_one_wait)
    printf '%s\n' "wait event DEMO_TICK 2" "wait event DEMO_TICK 0.5" > "$script"
    want_rc=1 want_err="line 2: wait event DEMO_TICK: not met within 0.5 s" ;;
  tap_window_not_shown)
    printf '%s\n' "wait window DemoTitle 2" "tap DemoPageB Back" > "$script"
    want_rc=1 want_err="line 2: tap DemoPageB Back: the window is not shown" ;;
  tap_widget_missing)
    printf '%s\n' "wait window DemoTitle 2" "tap DemoTitle NoSuchWidget" > "$script"
    want_rc=1 want_err="line 2: tap DemoTitle NoSuchWidget: the window has no widget of that name" ;;
  typed_text_unprinted)
    # The typed text (a "#" in it too) reaches the box and nowhere else.
    printf '%s\n' "wait window DemoTitle 2" "tap DemoTitle PassBox" "type Hunter#2" "wait window DemoDialog 0.2" \
      > "$script"
    want_rc=1 want_err="line 4: wait window DemoDialog: not met within 0.2 s" ;;
  bad_wait)
    printf '%s\n' "wait window DemoTitle" > "$script"
    want_rc=2 want_err="line 1: want 'wait window NAME SECONDS'" ;;
  bad_seconds)
    printf '%s\n' "wait event X -1" > "$script"
    want_rc=2 want_err="line 1: want 'wait window NAME SECONDS'" ;;
  bad_tap)
    # Two words or four, the row a number from 0.
    printf '%s\n' "tap DemoTitle" > "$script"
    want_rc=2 want_err="line 1: want" ;;
  bad_tap_row)
    printf '%s\n' "wait window DemoTitle 2" "tap DemoLists Cards -1 Pick" > "$script"
    want_rc=2 want_err="line 2: want" ;;
  bad_tap_three_words)
    printf '%s\n' "tap DemoLists Cards 1" > "$script"
    want_rc=2 want_err="line 1: want" ;;
  empty_type)
    printf '%s\n' "type " > "$script"
    want_rc=2 want_err="line 1: 'type' wants a text" ;;
  shots_need_pixels)
    printf '%s\n' "wait window DemoTitle 2" > "$script"
    want_rc=2 want_err="screenshots need pixels"
    extra=(--gl recording) ;;
  frame_stats)
    # Every frame is filed under the window shown last: "-" and DemoTitle
    # until DemoPageA shows, DemoPageA from its first frame on.
    printf '%s\n' "wait window DemoTitle 2" "tap DemoTitle Start" "wait window DemoPageA 2" > "$script"
    want_shots="DemoTitle.png DemoPageA.png"
    extra=(--frame-stats "$out/frames.tsv") ;;
  frame_stats_unwritable)
    printf '%s\n' "wait window DemoTitle 2" > "$script"
    want_rc=2 want_err="cannot write the frame statistics file '$out/none/frames.tsv'"
    extra=(--frame-stats "$out/none/frames.tsv") ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
"$host" --data "$data" --writable "$out/w" --touches "$script" --shot-windows "$out/shots" --capture "$out/c.txt" \
  --frames $frames "${extra[@]}" > "$out/out.txt" 2> "$out/err.txt"
rc=$?
fail() { echo "$case_name: $*"; sed -n 1,20p "$out/err.txt"; exit 1; }
[ "$rc" -eq "$want_rc" ] || fail "exit $rc, want $want_rc"
if [ -n "$want_err" ]; then grep -qF -- "$want_err" "$out/err.txt" || fail "no '$want_err' on stderr"; fi
if [ -n "$want_shots" ]; then
  for s in $want_shots; do [ -s "$out/shots/$s" ] || fail "no shot $s"; done
  got=$(ls "$out/shots" | sort | tr '\n' ' ')
  want=$(printf '%s\n' $want_shots | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "shots '$got', want '$want'"
fi
if [ "$case_name" = frame_stats ]; then
  stats=$out/frames.tsv
  header=$(printf 'window\tframes\twall_median_ms\twall_longest_ms\tgl_wait_median_ms\tgl_wait_longest_ms')
  [ "$(head -n 1 "$stats")" = "$header" ] || fail "header '$(head -n 1 "$stats")'"
  shown=$(sed -n 's/^game_host: frame \([0-9]*\) saved to .*DemoPageA.png$/\1/p' "$out/out.txt")
  [ -n "$shown" ] || fail "no frame saved DemoPageA"
  # Well-formed rows (a name, a count, four times in ms with the GL wait
  # inside the wall time and each median within its longest; the swaps of
  # EGL frames take time), the windows
  # in the order they showed, and the counts adding up to the run's frames.
  awk -F '\t' -v frames=$frames -v shown="$shown" '
    function time(v) { return v ~ /^[0-9]+\.[0-9][0-9][0-9]$/ }
    NR == 1 { next }
    NF != 6 || $2 !~ /^[1-9][0-9]*$/ || !time($3) || !time($4) || !time($5) || !time($6) { print "bad row " NR; exit 1 }
    $3 > $4 || $5 > $6 || $5 > $3 + 0.001 || $6 > $4 + 0.001 { print "times out of order in row " NR; exit 1 }
    { order = order $1 " " }
    $1 == "all" && $6 <= 0 { print "no GL wait measured"; exit 1 }
    $1 == "all" { all = $2; next }
    { sum += $2; n[$1] = $2 }
    END {
      if (order != "- DemoTitle DemoPageA all " && order != "DemoTitle DemoPageA all ") { print "rows " order; exit 1 }
      if (all != frames || sum != frames) { print "frames " sum " and " all ", want " frames; exit 1 }
      if (n["DemoPageA"] != frames - shown + 1) { print "DemoPageA has " n["DemoPageA"] " frames, shown at " shown; exit 1 }
    }' "$stats" > "$out/stats_check.txt" || fail "$(cat "$out/stats_check.txt")"
fi
if [ "$case_name" = typed_text_unprinted ]; then
  ! grep -r -q Hunter "$out/c.txt" "$out/out.txt" "$out/err.txt" "$out/w" || fail "the typed text was written"
fi
exit 0
