#!/usr/bin/env bash
# The demo game's fault runs, one case a run, each ending cleanly with its
# prompt shot:
#   wrong_password  the first account login is refused: the prompt, Retry,
#                   the right password, the main screen, quit
#   server_closes   the server closes the connection in the middle of a
#                   server battle: the "ConnectErrorDisconnect" prompt, Retry,
#                   the login again on a new connection, the main screen, quit
# usage: demo_fault_run.sh CASE BUILD_DIR WORK_DIR REFS_DIR
set -u
case_name=$1 build=$(cd "$2" && pwd) work=$3 refs=$(cd "$4" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work/W" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: demo fault run $case_name: $*"; exit 1; }
. "$src/tests/lib/test_server.sh"
secrets=(demo-pass-2231 wrong-pass-9904 demo-session-4417 demo-device-8812 792353564)

case $case_name in
  wrong_password)
    # The refusal answers the first login; the expected requests are the
    # login's twice over its account step.
    awk '/^on 4 reply 5/ && !done { print "on 4 reply 5 result=1"; done = 1 }
         /^expect / { n = split($0, w, " "); line = "expect 4"; for (i = 2; i <= 22 && i <= n; i++) line = line " " w[i]; print line; next }
         /battle\.frames/ { next }
         { print }' "$src/demo/play/demo.scn" > scenario.txt
    player=$src/demo/play/wrong_password.txt
    want_events='GED_LOGIN_SCCEED("1") GED_LOGIN_REQ() GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("")'
    want_shots="DemoHome.png DemoLogin.png DemoPrompt.png DemoTitle.png"
    prompt="DemoPrompt: LoginFailed" ;;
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
    want_events='GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("") GED_GAME_STATE_COMBAT("") GED_LOGIN_REQ()'
    want_events="$want_events"' GED_LOGIN_SCCEED("0") GED_ENTER_GAME() GED_GAME_STATE_RUN("")'
    want_shots="DemoCombat.png DemoHome.png DemoHome_2.png DemoLogin.png DemoLogin_2.png DemoMatch.png DemoPrompt.png"
    want_shots="$want_shots DemoTitle.png"
    prompt="DemoPrompt: ConnectErrorDisconnect" ;;
  *) fail "unknown case" ;;
esac
sed -i -e 's/^limit time .*/limit time 120/' -e "s/^limit connections .*/limit connections ${connections:-1}/" \
  scenario.txt
start_test_server "$build/tools/test_server/game_test_server" scenario.txt
trap 'kill $server_pid 2>/dev/null' EXIT
timeout 150 "$build/host/game_host" --data "$build/demo" --writable "$work/W" --server "127.0.0.1:$port" --realtime \
  --sdk "$src/demo/play/sdk.txt" --device-id demo-device-8812 --touches "$player" --shot-windows shots \
  --capture capture.txt --fail-on-box --seconds 150 > host.out 2> host.err
rc=$?
wait $server_pid 2>/dev/null
trap - EXIT
[ $rc -eq 0 ] || { tail -n 5 host.out host.err; fail "the host exited $rc"; }
grep -q 'stopped by the game.s own end' host.out || fail "the game did not quit by itself"
grep -q '	BOX	' capture.txt && { grep '	BOX	' capture.txt; fail "a box was shown"; }
got=$(sed -n 's/^[0-9]*\tEVENT\t\(\(GED_LOGIN_SCCEED\|GED_LOGIN_REQ\|GED_ENTER_GAME\|GED_GAME_STATE_[A-Z]*\)(.*\)/\1/p' \
  capture.txt | tr '\n' ' ')
[ "$got" = "$want_events " ] || fail "events: $got"
grep -qxF "$prompt" host.out || fail "no '$prompt'"
grep -q '^PROBLEM' server.out && { cat server.out; fail "the server's expected requests"; }
for s in "${secrets[@]}"; do
  grep -rlF -e "$s" host.out host.err capture.txt server.out W && fail "a secret shows"
done
[ "$(cd shots && ls | sort | tr '\n' ' ')" = "$want_shots " ] || fail "shots: $(ls shots | tr '\n' ' ')"
for shot in $want_shots; do
  "$build/tools/shot_compare/game_shot_compare" "$refs/$shot" "shots/$shot" > compare.txt 2>&1 ||
    { cat compare.txt; fail "shot $shot"; }
done
echo "demo fault run $case_name passed"
