#!/bin/sh
# End to end: a server battle against the test game server on 127.0.0.1,
# played by a data set's own scripts through the "Combat" table (the host
# drives only the identity and the enqueue, as a login and the lobby would).
#   pvp      replays a game_battle recording: waiting, pairing, the local
#            run's stages, the end shown
#   refused  the round-1 deploy is refused: the client asks for the whole
#            battle, the snapshot rebuilds it, it plays on to its end
# usage: server_battle_run.sh MODE GAME_HOST GAME_TEST_SERVER GAME_BATTLE SOURCE_DIR WORK_DIR
set -u
mode=$1 host=$2 server=$3 battle=$4 src=$5 work=$6
rm -rf "$work" && mkdir -p "$work/data" "$work/W" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
. "$src/tests/lib/test_server.sh"
session_key=792353564
. "$src/tests/lib/data_set.sh"
demo_data_base "$src/demo" data
cp "$src"/tests/script/server_battle/* data/
touch data/resourceMap.txt

case $mode in
  pvp) cp "$src/tools/test_server/scenarios/server_battle.scn" scenario.in ;;
  refused) cp "$src/tools/test_server/scenarios/refused_deploy.scn" scenario.in ;;
  *) fail "unknown mode $mode" ;;
esac
sed -e 's/^port .*/port 0/' -e 's/^limit time .*/limit time 60/' -e 's/^limit connections .*/limit connections 1/' \
  scenario.in > scenario.txt
"$battle" --data "$src/demo" --camp0 computer --record battle.frames > battle.out 2>&1 || fail "game_battle"
start_test_server "$server" scenario.txt
timeout 90 "$host" --data data --writable W --server "127.0.0.1:$port" --drive data/drive.txt \
  --print-events --frames 600 --fail-on-box > host.out 2> host.err
rc=$?
kill $server_pid 2>/dev/null
wait $server_pid 2>/dev/null
[ $rc -eq 0 ] || { tail -n 20 host.out host.err; fail "host exited $rc"; }
grep -q '^PROBLEM' server.out && { cat server.out; fail "server problems"; }
grep -q "$session_key" host.out host.err && fail "the session key shows in the host's output"
grep -q -- '--battle-driver' host.out && fail "a battle driver ran"
events() { sed -n 's/^game_host: frame [0-9]* event //p' host.out; }
requests() { grep '^REQ' server.out | sed 's/session={user_id=10001, session_key=<hidden>}/S/'; }
events | grep -qx 'GED_SHOW_PVP_WAITTING("1")' || fail "no waiting screen"
events | grep -qx 'GED_SHOW_MATCH_OK("8")' || fail "no pairing"
events | grep -qx 'GED_COMBAT_GAME_EXIT("ShowEnd")' || fail "no end shown"
requests | grep -qx 'REQ 89 PktCS_Combat_Enqueue {S, combat_kind=1, option_a=0, option_b=0}' || fail "no enqueue"
grep -E '^(STAGE|RESULT)' battle.out > want_stages.txt
grep -E '^(STAGE|RESULT)' host.out > stages.txt
if [ $mode = pvp ]; then
  diff want_stages.txt stages.txt || fail "the stages differ from the local run"
  requests | grep -q 'PktCS_Combat_All_Info' && fail "a resynchronisation without a refusal"
else
  requests | grep -qx 'REQ 95 PktCS_Combat_Deploy_Card {S, round=1, state_id=5, card_id=101, pos=1}' || fail "no deploy"
  [ "$(requests | grep -c 'PktCS_Combat_All_Info')" = 1 ] || fail "not one snapshot request"
  requests | grep -qx 'REQ 115 PktCS_Combat_All_Info {S, round=-1, state_id=-1}' || fail "no resynchronisation"
  events | grep -qx 'GED_COMBAT_SCENE_RESET("Renew")' || fail "the battle was not renewed"
  sed -n '/^STAGE 6 1$/,$p' want_stages.txt > want_rest.txt
  sed -n '/^STAGE 6 1$/,$p' stages.txt > rest.txt
  [ -s rest.txt ] && diff want_rest.txt rest.txt || fail "the battle did not play on to its end"
fi
grep -qx 'RESULT 1' host.out || fail "result"
echo "server battle run passed"
