#!/usr/bin/env bash
# Plays the demo game once against the test game server on 127.0.0.1 and
# checks the run (tools/run-demo.sh and the shots_demo_game test use it):
#   demo_game_run.sh BUILD_DIR WORK_DIR [REFS_DIR|- [HOST_OPTIONS...]]
#                                                      the scripted player
#   demo_game_run.sh --window BUILD_DIR WORK_DIR [- [HOST_OPTIONS...]]
#                                                      a window, for the mouse
# The server plays demo/play/demo.scn (its first connection's end stops it,
# two minutes at most); the HTTP peer serves the platform's server list and
# the resource server, which offers demo/patch/ as a signed patch package
# (tests/lib/demo_patch_peer.sh; three minutes at most, and never past this
# script); the host runs with a fresh writable folder whose settings name the
# list and the patch key, the SDK stand-in's answers (demo/play/sdk.txt) and,
# headless, the scripted player (demo/play/player.txt), saving a shot of each
# window as it shows (and of each of the player's turns). Checked: no error
# box, the milestones of the capture and the scripts in order (the patch
# installed, the restart, the check that finds nothing newer, the game, the
# copy's rounds, turns, actions and result among them), the server battle's
# state changes and HP changes against the recording, the copy stop's
# record, the list's query, the server's expected requests, no secret in any
# output or in the writable folder, and with REFS_DIR each shot equal to
# REFS_DIR/<window script>.png (±2). Prints the shots' folder.
set -u
# The same run on any machine: times in UTC, texts in the C locale.
export TZ=UTC LC_ALL=C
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
# Absolute from here: the host, the peers and the checks run inside it.
work=$(cd "$work" && pwd)
cd "$work" || exit 1
fail() { echo "FAIL: demo game: $*"; exit 1; }
. "$src/tests/lib/test_server.sh"
. "$src/tests/lib/demo_patch_peer.sh"

# Secrets the run must never show: the typed password, the SDK's session,
# the device id and the session key the server's login reply gives.
password=demo-pass-2231 session=demo-session-4417 device=demo-device-8812 session_key=792353564

# The patch's login window is the shipped one with another heading: a
# change to the shipped window must reach the patch's copy too.
sed 's|Value="Log in to play / 登录游戏"|Value="Log in / 登录"|' "$src/demo/patch/DemoLogin.uii" |
  cmp -s - "$src/demo/ui/DemoLogin.uii" || fail "demo/patch/DemoLogin.uii is not demo/ui/DemoLogin.uii with the patched heading"

sed -e 's/^limit time .*/limit time 120/' -e 's/^limit connections .*/limit connections 1/' \
  "$src/demo/play/demo.scn" > scenario.txt
# The server battle the test server replays: a local battle's frames, the
# opponent holding the Guardian.
"$build/tools/battle/game_battle" --data "$build/demo" --camp0 computer --computer-card 1003 --player-id 1001 --record battle.frames > battle.out 2>&1 ||
  fail "game_battle: $(tail -3 battle.out)"
start_test_server "$server" scenario.txt
trap 'kill $server_pid 2>/dev/null' EXIT
serve_demo_patch "$src" "$build" "$work/W" patch

common=(--data "$build/demo" --writable "$work/W" --server "127.0.0.1:$port" --realtime --sdk "$src/demo/play/sdk.txt"
  --device-id "$device" --capture capture.txt --fail-on-box "$@")
if [ -n "$window" ]; then
  echo "demo game: agree to the patch, log in with any account, play a stage, quit from the main screen" \
    "(server on port $port, HTTP peer on port $peer_port)"
  "$host" "${common[@]}" --window > host.out 2> host.err
  echo "demo game: host exited $?; record in $work"
  exit 0
fi
timeout 150 "$host" "${common[@]}" --touches "$src/demo/play/player.txt" --shot-windows shots \
  --shot-on DEMO_NOTICE_SHOWN --shot-on DEMO_YOUR_TURN --shot-on DEMO_MAIL_READ --shot-on GED_FRIEND_MESSAGE \
  --shot-on GED_USER_DATA_CHANGED_PROPERTY=1 --seconds 150 \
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
  sed -n 's/^[0-9]*\tEVENT\t\(\(GED_APPLICATION_INITED\|GED_NEED_DOWNLOAD_RES\|GED_DOWNLOADER_STATE_CHANGED\|GED_QVSDK_LOGIN\|GED_LOGIN_SCCEED\|GED_ENTER_GAME\|GED_GAME_STATE_[A-Z]*\|DEMO_YOUR_TURN\|GED_COPY_[A-Z_]*\)(.*\)/\1/p' capture.txt
  grep -E '^(DemoMain_Init: start-up|(DemoDownload|DemoHome|DemoCombat|DemoLogin|DemoMail|DemoFriends|DemoShop|DemoConnect|DemoStages|DemoResult|DemoMatch): )' host.out |
    grep -v -e '^DemoCombat: server stage ' -e '^DemoCombat: server action ' |
    sed 's/, game state .*//; s|checking http://127.0.0.1:[0-9]*/|checking http://127.0.0.1:PORT/|'
} > milestones.txt
cat > milestones.want <<'EOF'
GED_APPLICATION_INITED()
GED_QVSDK_LOGIN("1")
GED_GAME_STATE_DOWNLOAD("")
GED_DOWNLOADER_STATE_CHANGED("1")
GED_NEED_DOWNLOAD_RES("1")
GED_DOWNLOADER_STATE_CHANGED("2")
GED_DOWNLOADER_STATE_CHANGED("3")
GED_DOWNLOADER_STATE_CHANGED("5")
GED_DOWNLOADER_STATE_CHANGED("5")
GED_GAME_STATE_LOGIN("")
GED_APPLICATION_INITED()
GED_QVSDK_LOGIN("1")
GED_GAME_STATE_DOWNLOAD("")
GED_DOWNLOADER_STATE_CHANGED("1")
GED_DOWNLOADER_STATE_CHANGED("5")
GED_GAME_STATE_LOGIN("")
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
DemoMain_Init: start-up 1
DemoDownload: asking for the server list
DemoConnect: waiting for the server
DemoDownload: checking http://127.0.0.1:PORT/files/
DemoDownload: patch offered, enforced 1
DemoDownload: download agreed
DemoDownload: patch installed
DemoDownload: restarting on the new resources
DemoMain_Init: start-up 2
DemoDownload: asking for the server list
DemoConnect: waiting for the server
DemoDownload: checking http://127.0.0.1:PORT/files/
DemoDownload: nothing newer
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
DemoMail: selected 42
DemoMail: read 42: See you in the arena ()
DemoMail: selected 41
DemoMail: read 41: Your arena reward is attached (item 3:5 x2, gold 100)
DemoMail: took item 3:5, 2 of kind 3 owned
DemoMail: gold 1350
DemoMail: deleted 41, 1 left
DemoHome: Hero, level 4, gold 1350
DemoFriends: 2 friends, of 2
DemoFriends: selected Bo
DemoFriends: invited Cy, result 0
DemoFriends: new friend Cy, 3 friends, of 3
DemoHome: Hero, level 4, gold 1350
DemoShop: 2 goods: Card pack 200, Silver card back 300
DemoShop: selected Silver card back
DemoConnect: waiting for the server
DemoShop: buy result 0
DemoShop: gold 1050
DemoHome: Hero, level 4, gold 1050
DemoHome: notice Notice: #cFFD040double gold#E in the arena this weekend, #c40E0FFfree packs#E on Sunday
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
# The platform heard the client's version and channel with each list
# request; the resource server was asked twice and gave its patch once.
[ "$(grep -c '^/files/list.xml?game=demo&version=1.0.6.0&channelid=0$' http.log)" -eq 2 ] ||
  fail "the server list requests: $(cat http.log)"
[ "$(grep -c '^/files/version.txt$' http.log)" -eq 2 ] && [ "$(grep -c '^/files/patch.dat$' http.log)" -eq 1 ] ||
  fail "the resource server's requests: $(cat http.log)"
cmp -s served/patch.dat W/patch.dat || fail "the patch package was not installed"
# The download window heard the transfer under way: the package's size
# first, part of it received second.
size=$(stat -c %s served/patch.dat)
sed -n 's/^[0-9]*\tEVENT\tGED_DOWNLOAD_RES_SCHEDULE_CHANGED("\([0-9]*\)", "\([0-9]*\)")$/\1 \2/p' capture.txt |
  awk -v size="$size" '$1 == size && $2 > 0 && $2 < size { part = 1 } END { exit !part }' ||
  fail "no progress of the patch download: $(grep -c SCHEDULE_CHANGED capture.txt) events"
[ -e W/temppatch.dat ] && fail "the download was left beside the patch"
grep -rlF -e "$password" -e "$session" -e "$device" -e "$session_key" host.out host.err capture.txt server.out http.log peer.out W &&
  fail "a secret shows"

# One shot per window shown, each equal to its reference.
# DEMO_NOTICE_SHOWN: the main screen with its notice at rest in the marquee;
# DEMO_YOUR_TURN: the battle at each of the player's turns.
want_shots="DEMO_NOTICE_SHOWN.png DEMO_YOUR_TURN.png DEMO_YOUR_TURN_2.png DEMO_YOUR_TURN_3.png"
want_shots="$want_shots DemoCombat.png DemoCombat_2.png DemoConnect.png DemoConnect_2.png DemoConnect_3.png"
want_shots="$want_shots DemoDownload.png DemoFriends.png"
want_shots="$want_shots DemoHome.png DemoHome_2.png DemoHome_3.png DemoHome_4.png"
want_shots="$want_shots DemoHome_5.png DemoHome_6.png DemoLogin.png DemoMail.png DemoMatch.png DemoResult.png DemoResult_2.png"
want_shots="$want_shots DemoShop.png DemoStages.png DemoTitle.png DemoTitle_2.png"
# The rows selected by taps: the mail screen after each read (the second
# mail, then the first), after the first one's attachment was taken, the
# friends after the new friend came, the shop after the sale's gold.
want_shots="$want_shots DEMO_MAIL_READ.png DEMO_MAIL_READ_2.png GED_USER_DATA_CHANGED_PROPERTY_1.png"
want_shots="$want_shots GED_USER_DATA_CHANGED_PROPERTY_1_2.png GED_FRIEND_MESSAGE.png"
[ "$(cd shots && ls | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' $want_shots | LC_ALL=C sort | tr '\n' ' ')" ] ||
  fail "shots: $(ls shots | tr '\n' ' ')"
if [ -n "$refs" ]; then
  for shot in $want_shots; do
    "$compare" "$refs/$shot" "shots/$shot" > "compare_$shot.txt" 2>&1 || { cat "compare_$shot.txt"; fail "shot $shot"; }
  done
fi
echo "demo game played: shots in $(pwd)/shots"
