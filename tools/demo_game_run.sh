#!/usr/bin/env bash
# Plays the demo game once against the test game server on 127.0.0.1 and
# checks the run (tools/run-demo.sh and the shots_demo_game test use it):
#   demo_game_run.sh BUILD_DIR WORK_DIR [REFS_DIR|- [HOST_OPTIONS...]]
#                                                      the scripted player
#   demo_game_run.sh --window BUILD_DIR WORK_DIR [- [HOST_OPTIONS...]]
#                                                      a window, for the mouse
# The server plays demo/play/demo.scn (its first connection's end stops it,
# two minutes at most); the host runs with a fresh writable folder, the SDK
# stand-in's answers (demo/play/sdk.txt) and, headless, the scripted player
# (demo/play/player.txt), saving a shot of each window as it shows (and of
# each of the player's turns). Checked: no error box, the milestones of the
# capture and the scripts in order (the copy's rounds, turns, actions and
# result among them), the server battle's state changes and HP changes
# against the recording, the copy stop's record, the server's expected
# requests, no secret in any output or in the writable folder, and with
# REFS_DIR each shot equal to REFS_DIR/<window script>.png (±2). Prints the
# shots' folder.
set -u
window=
if [ "${1:-}" = --window ]; then window=1; shift; fi
build=$(cd "$1" && pwd) work=$2 refs=${3:--}
shift 2
[ $# -gt 0 ] && shift
if [ "$refs" = - ]; then refs=; else refs=$(cd "$refs" && pwd) || exit 1; fi
src=$(cd "$(dirname "$0")/.." && pwd)
host=$build/host/game_host server=$build/tools/test_server/game_test_server
compare=$build/tools/shot_compare/game_shot_compare
rm -rf "$work" && mkdir -p "$work/W" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: demo game: $*"; exit 1; }
. "$src/tests/lib/test_server.sh"

# Secrets the run must never show: the typed password, the SDK's session,
# the device id and the session key the server's login reply gives.
password=demo-pass-2231 session=demo-session-4417 device=demo-device-8812 session_key=792353564

sed -e 's/^limit time .*/limit time 120/' -e 's/^limit connections .*/limit connections 1/' \
  "$src/demo/play/demo.scn" > scenario.txt
# The server battle the test server replays: a local battle's frames, the
# opponent holding the Guardian.
"$build/tools/battle/game_battle" --data "$build/demo" --camp0 computer --computer-card 1003 --player-id 1001 --record battle.frames > battle.out 2>&1 ||
  fail "game_battle: $(tail -3 battle.out)"
start_test_server "$server" scenario.txt
trap 'kill $server_pid 2>/dev/null' EXIT

common=(--data "$build/demo" --writable "$work/W" --server "127.0.0.1:$port" --realtime --sdk "$src/demo/play/sdk.txt"
  --device-id "$device" --capture capture.txt --fail-on-box "$@")
if [ -n "$window" ]; then
  echo "demo game: log in with any account, play a stage, quit from the main screen (server on port $port)"
  "$host" "${common[@]}" --window > host.out 2> host.err
  echo "demo game: host exited $?; record in $work"
  exit 0
fi
timeout 150 "$host" "${common[@]}" --touches "$src/demo/play/player.txt" --shot-windows shots \
  --shot-on DEMO_YOUR_TURN --seconds 150 \
  > host.out 2> host.err
rc=$?
wait $server_pid 2>/dev/null
trap - EXIT
[ $rc -eq 0 ] || { tail -n 5 host.out host.err; grep '	BOX	' capture.txt | tail -3; fail "the host exited $rc"; }
grep -q 'stopped by the game.s own end' host.out || fail "the game did not quit by itself"
grep -q '	BOX	' capture.txt && { grep '	BOX	' capture.txt; fail "a box was shown"; }

# The milestones, in this order: the events of the capture, then what the
# scripts printed.
{
  sed -n 's/^[0-9]*\tEVENT\t\(\(GED_QVSDK_LOGIN\|GED_LOGIN_SCCEED\|GED_ENTER_GAME\|GED_GAME_STATE_[A-Z]*\|DEMO_YOUR_TURN\|GED_COPY_[A-Z_]*\)(.*\)/\1/p' capture.txt
  grep -E '^(DemoHome|DemoCombat|DemoLogin|DemoMail|DemoFriends|DemoShop|DemoStages|DemoResult|DemoMatch): ' host.out |
    grep -v -e '^DemoCombat: server stage ' -e '^DemoCombat: server action '
} > milestones.txt
cat > milestones.want <<'EOF'
GED_QVSDK_LOGIN("1")
GED_LOGIN_SCCEED("0")
GED_ENTER_GAME()
GED_GAME_STATE_RUN("")
GED_COPY_REFRESH("4")
GED_GAME_STATE_COMBAT("")
DEMO_YOUR_TURN("1")
DEMO_YOUR_TURN("1")
DEMO_YOUR_TURN("1")
GED_COPY_COMBAT_RES("1")
GED_GAME_STATE_RUN("")
GED_GAME_STATE_COMBAT("")
GED_GAME_STATE_RUN("")
DemoLogin: account login for demo-player
DemoHome: Hero, level 4, gold 1250
DemoStages: 1 Open, 2 Locked
DemoStages: start copy 1
DemoCombat: copy 1 begins
DemoCombat: your turn, hand Knight, Squire
DemoCombat: deploy at 1
DemoCombat: action Knight: attack -6 Guardian
DemoCombat: action Guardian: attack -2 Knight
DemoCombat: action Mender: mend +2 Guardian
DemoCombat: round 1 states 1 2 3 4 5 6 7 8 9 10 11
DemoCombat: your turn, hand Squire, Archer
DemoCombat: deploy at 2
DemoCombat: action Knight: attack -6 Guardian
DemoCombat: action Guardian: attack -2 Knight
DemoCombat: action Squire: attack -10 Enemy commander
DemoCombat: action Mender: mend +2 Guardian
DemoCombat: round 2 states 2 3 4 5 6 7 8 9 10 11
DemoCombat: your turn, hand Archer
DemoCombat: deploy at 4
DemoCombat: action Knight: attack -6 Guardian
DemoCombat: action Guardian: attack -2 Knight
DemoCombat: action Squire: attack -10 Enemy commander
DemoCombat: action Mender: mend +2 Guardian
DemoCombat: round 3 states 2 3 4 5 6 7 8 9 10 11
DemoCombat: action Knight: attack -6 Guardian
DemoCombat: action Guardian: attack -2 Knight
DemoCombat: action Guardian falls
DemoCombat: action Squire: attack -10 Enemy commander
DemoCombat: action Enemy commander falls
DemoCombat: round 4 states 2 3 4 5 6 7 8 9 10 12
DemoCombat: result 1
DemoCombat: copy 1 stopped
DemoCombat: copy result 1
DemoResult: Award  120 / 0 / 15 / 0  items 1
DemoHome: Hero, level 4, gold 1250
DemoMatch: enqueue
DemoMatch: GED_SHOW_PVP_WAITTING
DemoMatch: GED_SHOW_MATCH_OK
DemoCombat: server battle begins
DemoMatch: GED_GAME_STATE_COMBAT
DemoCombat: server result 1
DemoHome: Hero, level 4, gold 1250
DemoMail: 2 mails
DemoHome: Hero, level 4, gold 1250
DemoFriends: 2 friends, of 2
DemoHome: Hero, level 4, gold 1250
DemoShop: 2 goods
DemoShop: buy result 0
DemoHome: Hero, level 4, gold 1250
DemoHome: quit
EOF
diff milestones.want milestones.txt > milestones.diff || { cat milestones.diff; fail "milestones"; }
# The server battle: every state change of the recording shown, in order.
grep '^STAGE' battle.out > server_stages.want
sed -n 's/^DemoCombat: server stage /STAGE /p' host.out > server_stages.txt
diff server_stages.want server_stages.txt > server_stages.diff || { head server_stages.diff; fail "server battle stages"; }
# Its records played: every HP change of the recording, in order.
grep -o 'effect 1 \[-*[0-9]*, -*[0-9]*' battle.out | sed 's/.*, //' | grep -vx 0 > server_hp.want
grep '^DemoCombat: server action ' host.out | grep -o ' [-+][0-9]* ' | tr -d ' +' > server_hp.txt
[ -s server_hp.want ] && diff server_hp.want server_hp.txt > server_hp.diff ||
  { head server_hp.diff; fail "server battle records"; }
# The copy's stop carries the local battle's record: the Guardian killed,
# the computer commander's 30 HP taken.
grep -qF 'REQ 37 PktCS_Copy_Stop {outcome=0, session={user_id=1001, session_key=<hidden>}, copy_id=1, record={killed_cards=[{id=1003, count=1}], cmd_skills=[], cmd_damage=30,' server.out ||
  { grep '^REQ 37' server.out; fail "the copy stop's record"; }
[ "$(grep -c 'EVENT	GED_ENTER_GAME(' capture.txt)" -eq 1 ] || fail "entered the game more than once"
[ "$(grep -c 'EVENT	GED_COMBAT_STAGE_CHANGED("12", "3")' capture.txt)" -eq 2 ] || fail "a battle did not end"
# Every button plays the click ("click" of table "audio").
[ "$(grep -c 'AUDIO	playEffect .*/click.ogg' capture.txt)" -ge 10 ] || fail "the buttons played no click"
grep -q '^PROBLEM' server.out && { cat server.out; fail "the server's expected requests"; }
grep -rlF -e "$password" -e "$session" -e "$device" -e "$session_key" host.out host.err capture.txt server.out W &&
  fail "a secret shows"

# One shot per window shown, each equal to its reference.
want_shots="DEMO_YOUR_TURN.png DEMO_YOUR_TURN_2.png DEMO_YOUR_TURN_3.png DemoCombat.png DemoCombat_2.png DemoFriends.png DemoHome.png DemoHome_2.png DemoHome_3.png DemoHome_4.png"
want_shots="$want_shots DemoHome_5.png DemoHome_6.png DemoLogin.png DemoMail.png DemoMatch.png DemoResult.png DemoResult_2.png"
want_shots="$want_shots DemoShop.png DemoStages.png DemoTitle.png"
[ "$(cd shots && ls | sort | tr '\n' ' ')" = "$want_shots " ] || fail "shots: $(ls shots | tr '\n' ' ')"
if [ -n "$refs" ]; then
  for shot in $want_shots; do
    "$compare" "$refs/$shot" "shots/$shot" > "compare_$shot.txt" 2>&1 || { cat "compare_$shot.txt"; fail "shot $shot"; }
  done
fi
echo "demo game played: shots in $(pwd)/shots"
