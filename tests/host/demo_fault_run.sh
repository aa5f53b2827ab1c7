#!/usr/bin/env bash
# The demo game's fault runs, one case a run, each ending cleanly with its
# prompt shot:
#   wrong_password  the first account login is refused: the prompt, Retry,
#                   the right password, the main screen, quit
#   social_refused  the server refuses the mail read, the invitation and the
#                   sale: each window says so, the gold stays, quit
#   list_refused    the platform's server list answers an error: the prompt
#                   "ConnectFailed", Retry, the login on the shipped data,
#                   the main screen, quit
#   patch_md5       the offered patch fails its MD5 digest
#   patch_sign      the offered patch fails its signature: for both, the
#                   prompt with the downloader's error, Retry, the login on
#                   the shipped data (no patch installed, no download left),
#                   the main screen, quit
# The resource server offers nothing newer unless the case says otherwise
# (tests/lib/demo_patch_peer.sh).
#   server_closes   the server closes the connection in the middle of a
#                   server battle: the "ConnectErrorDisconnect" prompt, Retry,
#                   the login again on a new connection, the main screen, quit
# usage: demo_fault_run.sh CASE BUILD_DIR WORK_DIR REFS_DIR
set -u
# The same run on any machine: times in UTC, texts in the C locale.
export TZ=UTC LC_ALL=C
case_name=$1 build=$(cd "$2" && pwd) work=$3 refs=$(cd "$4" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work/W" && work=$(cd "$work" && pwd) || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: demo fault run $case_name: $*"; exit 1; }
. "$src/tests/lib/test_server.sh"
. "$src/tests/lib/demo_patch_peer.sh"
secrets=(demo-pass-2231 wrong-pass-9904 demo-session-4417 demo-device-8812 792353564)

# The shipped data's patch step: the list, the check, nothing newer.
patch_events='GED_GAME_STATE_DOWNLOAD("") GED_DOWNLOADER_STATE_CHANGED("1") GED_DOWNLOADER_STATE_CHANGED("5") GED_GAME_STATE_LOGIN("")'
offer=none
# The demo's scenario without the recorded battle, expecting only the
# login's requests (the account step, the key login, the burst); with
# REFUSE 1 the first account login is refused and expected once more.
login_scenario() {
  awk -v refuse="$1" \
    'refuse && /^on 4 reply 5/ && !done { print "on 4 reply 5 result=1"; done = 1 }
     /^expect / { n = split($0, w, " "); line = refuse ? "expect 4" : "expect"
                  for (i = 2; i <= 22 && i <= n; i++) line = line " " w[i]; print line; next }
     /battle\.frames/ { next }
     { print }' "$src/demo/play/demo.scn" > scenario.txt
}
case $case_name in
  wrong_password)
    login_scenario 1
    player=$src/demo/play/wrong_password.txt
    want_events="$patch_events"' GED_LOGIN_SCCEED("1") GED_LOGIN_REQ() GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("")'
    want_shots="DemoConnect.png DemoHome.png DemoLogin.png DemoPrompt.png DemoTitle.png"
    prompt="DemoPrompt: LoginFailed" ;;
  social_refused)
    # The refusals answer the mail read, the invitation and the sale; no
    # battle is played. The expected requests: the login's, then the screens'.
    awk '/^on 60 reply 61/ { print "on 60 reply 61 result=3 mail_id=41 content=\"\""; next }
         /^on 76 reply 77/ { print "on 76 reply 77 result=5"; next }
         /^on 123 / { print "on 123 reply 124 category=0 goods_id=11 result=9"; next }
         /^expect / { n = split($0, w, " "); line = "expect"; for (i = 2; i <= 22 && i <= n; i++) line = line " " w[i];
                      print line " 55 60 82 76 127 123"; next }
         /battle\.frames/ { next }
         { print }' "$src/demo/play/demo.scn" > scenario.txt
    player=$src/demo/play/social_refused.txt
    want_events="$patch_events"' GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("")'
    want_shots="DemoConnect.png DemoFriends.png DemoHome.png DemoHome_2.png DemoHome_3.png DemoHome_4.png DemoLogin.png DemoMail.png"
    want_shots="$want_shots DemoShop.png DemoTitle.png"
    prompt="DemoShop: buy result 9"
    # What the screens printed, in order: nothing read, invited or bought.
    want_lines="DemoHome: Hero, level 4, gold 1250
DemoMail: 2 mails
DemoMail: read 41 refused
DemoHome: Hero, level 4, gold 1250
DemoFriends: 2 friends, of 2
DemoFriends: invited Cy, result 5
DemoHome: Hero, level 4, gold 1250
DemoShop: 2 goods: Card pack 200, Silver card back 300
DemoShop: buy result 9
DemoHome: Hero, level 4, gold 1250
DemoHome: quit" ;;
  list_refused)
    offer=refused
    login_scenario 0
    player=$src/demo/play/patch_failed.txt
    want_events='GED_GAME_STATE_LOGIN("") GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("")'
    want_shots="DemoConnect.png DemoHome.png DemoLogin.png DemoPrompt.png DemoTitle.png"
    prompt="DemoPrompt: ConnectFailed" ;;
  patch_md5 | patch_sign)
    offer=${case_name#patch_}
    login_scenario 0
    player=$src/demo/play/patch_refused.txt
    want_events='GED_GAME_STATE_DOWNLOAD("") GED_DOWNLOADER_STATE_CHANGED("1") GED_DOWNLOADER_STATE_CHANGED("2")'
    want_events="$want_events"' GED_DOWNLOADER_STATE_CHANGED("3") GED_DOWNLOADER_STATE_CHANGED("6") GED_GAME_STATE_LOGIN("")'
    want_events="$want_events"' GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("")'
    want_shots="DemoConnect.png DemoDownload.png DemoHome.png DemoLogin.png DemoPrompt.png DemoTitle.png"
    key=HTTPERROR_PatchMD5Error
    [ $offer = sign ] && key=HTTPERROR_PatchSignError
    prompt="DemoPrompt: $(grep -P "^\d+\t$key\t" "$src/demo/tables/str.tab" | cut -f7)" ;;
  server_closes)
    # The battle's recording plays as in the whole game; the first
    # connection ends after the login's 21 replies, the enqueue's three
    # frames and four skill ends' answers (two frames each). The expected
    # requests: the login, the enqueue, the four skill ends and the one the
    # close cuts off, then the login once more.
    "$build/tools/battle/game_battle" --data "$build/demo" --camp0 computer --computer-card 1003 --player-id 1001 \
      --record battle.frames > battle.out 2>&1 || fail "game_battle: $(tail -3 battle.out)"
    connections=2
    awk '/^expect / { n = split($0, w, " "); login = w[2]; for (i = 3; i <= 22 && i <= n; i++) login = login " " w[i]
                      print "expect " login " 89 93 93 93 93 93 " login; print "fault close_after 32 first 1"; next }
         { print }' "$src/demo/play/demo.scn" > scenario.txt
    player=$src/demo/play/server_closes.txt
    want_events="$patch_events"' GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("") GED_GAME_STATE_COMBAT("")'
    want_events="$want_events"' GED_LOGIN_REQ()'
    want_events="$want_events"' GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("")'
    want_shots="DemoCombat.png DemoConnect.png DemoHome.png DemoHome_2.png DemoLogin.png DemoLogin_2.png DemoMatch.png DemoPrompt.png"
    want_shots="$want_shots DemoTitle.png"
    prompt="DemoPrompt: ConnectErrorDisconnect" ;;
  *) fail "unknown case" ;;
esac
sed -i -e 's/^limit time .*/limit time 120/' -e "s/^limit connections .*/limit connections ${connections:-1}/" \
  scenario.txt
start_test_server "$build/tools/test_server/game_test_server" scenario.txt
trap 'kill $server_pid 2>/dev/null' EXIT
serve_demo_patch "$src" "$build" "$work/W" $offer
timeout 150 "$build/host/game_host" --data "$build/demo" --writable "$work/W" --server "127.0.0.1:$port" --realtime \
  --sdk "$src/demo/play/sdk.txt" --device-id demo-device-8812 --touches "$player" --shot-windows shots \
  --capture capture.txt --fail-on-box --seconds 150 > host.out 2> host.err
rc=$?
wait $server_pid 2>/dev/null
trap - EXIT
[ $rc -eq 0 ] || { tail -n 5 host.out host.err; fail "the host exited $rc"; }
grep -q 'stopped by the game.s own end' host.out || fail "the game did not quit by itself"
grep -q '	BOX	' capture.txt && { grep '	BOX	' capture.txt; fail "a box was shown"; }
got=$(sed -n 's/^[0-9]*\tEVENT\t\(\(GED_LOGIN_SCCEED\|GED_LOGIN_REQ\|GED_ENTER_GAME\|GED_GAME_STATE_[A-Z]*\|GED_DOWNLOADER_STATE_CHANGED\)(.*\)/\1/p' \
  capture.txt | tr '\n' ' ')
[ "$got" = "$want_events " ] || fail "events: $got"
grep -qxF "$prompt" host.out || fail "no '$prompt'"
if [ -n "${want_lines:-}" ]; then
  got=$(grep -E '^Demo(Home|Mail|Friends|Shop): ' host.out)
  [ "$got" = "$want_lines" ] || { diff <(echo "$want_lines") <(echo "$got"); fail "the screens' lines"; }
fi
grep -q '^PROBLEM' server.out && { cat server.out; fail "the server's expected requests"; }
# Whatever the resource server did, the game was never restarted and kept
# its shipped data: no patch installed, no download left behind.
[ "$(grep -c 'EVENT	GED_APPLICATION_INITED(' capture.txt)" -eq 1 ] || fail "the game restarted"
[ -e W/patch.dat ] && fail "a patch was installed"
[ -e W/temppatch.dat ] && fail "the refused download was left behind"
grep -q '&version=1.0.6.0&channelid=0$' http.log || fail "no server list request: $(cat http.log)"
for s in "${secrets[@]}"; do
  grep -rlF -e "$s" host.out host.err capture.txt server.out http.log peer.out W && fail "a secret shows"
done
[ "$(cd shots && ls | sort | tr '\n' ' ')" = "$want_shots " ] || fail "shots: $(ls shots | tr '\n' ' ')"
for shot in $want_shots; do
  "$build/tools/shot_compare/game_shot_compare" "$refs/$shot" "shots/$shot" > compare.txt 2>&1 ||
    { cat compare.txt; fail "shot $shot"; }
done
echo "demo fault run $case_name passed"
