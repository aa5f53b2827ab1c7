#!/bin/sh
# The host's battle driver against the test game server on 127.0.0.1, run as
# a user would: the host with --data, --server, --battle-driver and
# --print-events (its own writable folder aside), the server on a checked-in
# scenario with any free port.
#   copy1    dungeon copy 1 is won: copy info, start, stop with outcome 0 and
#            the battle's record; the stages up to (12, 3); the stop's result
#   copy2    copy 2 is lost: the stop goes out with outcome 512
#   copyfull the start is refused: the run stops there and the host exits 1
#   copymismatch copy 2 is asked for, the server starts copy 1: copy 1 is
#            played and reported, the mismatch logged
#   pvp      a server battle replaying a game_battle recording: waiting,
#            pairing, the local run's stages and records, the end shown
#   refused  the same with the round-1 deploy refused: the client asks for
#            the whole battle, the snapshot rebuilds it, it plays on to its end
# No run may show the session key the driver set.
# usage: battle_run.sh MODE GAME_HOST GAME_TEST_SERVER GAME_BATTLE DATA_DIR SCENARIO_DIR WORK_DIR
set -u
mode=$1 host=$2 server=$3 battle=$4 data=$5 scenarios=$6 work=$7
rm -rf "$work" && mkdir -p "$work/W" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/../lib/test_server.sh"
session_key=792353564

case $mode in
  copy1|copy2) copy=${mode#copy}
    sed -e "s/copy_id=1 card_group/copy_id=$copy card_group/" "$scenarios/dungeon.scn" > scenario.in
    driver=copy:$copy ;;
  copymismatch) cp "$scenarios/dungeon.scn" scenario.in; copy=1; driver=copy:2 ;;
  copyfull)  # the start is refused: the day's joins are used up
    sed -e 's/^on 35 reply 36 result=0/on 35 reply 36 result=7/' "$scenarios/dungeon.scn" > scenario.in
    driver=copy:1 ;;
  pvp) cp "$scenarios/server_battle.scn" scenario.in; driver=pvp ;;
  refused) cp "$scenarios/refused_deploy.scn" scenario.in; driver=pvp ;;
  *) fail "unknown mode $mode" ;;
esac
sed -e 's/^port .*/port 0/' -e 's/^limit time .*/limit time 60/' -e 's/^limit connections .*/limit connections 1/' \
  scenario.in > scenario.txt
if [ "$driver" = pvp ]; then
  "$battle" --data "$data" --camp0 computer --record battle.frames > battle.out 2>&1 || fail "game_battle"
fi

start_test_server "$server" scenario.txt

timeout 90 "$host" --data "$data" --writable "$work/W" --server "127.0.0.1:$port" --battle-driver "$driver" \
  --print-events > host.out 2> host.err
rc=$?
kill $server_pid 2>/dev/null
wait $server_pid 2>/dev/null
want_rc=0
[ $mode = copyfull ] && want_rc=1
[ $rc -eq $want_rc ] || { tail -n 20 host.out host.err; fail "host exited $rc"; }
grep -q '^PROBLEM' server.out && { cat server.out; fail "server problems"; }
grep -q "$session_key" host.out host.err && fail "the session key shows in the host's output"
grep -q 'stopped by the battle run.s end' host.out || fail "the run did not end by itself"
if [ $mode = copyfull ]; then
  grep -qx 'game_host: the battle run stopped at GED_SHOW_PROMPT CopyMaxDailyCount' host.out || fail "no refusal"
  grep -q 'PktCS_Copy_Stop' server.out && fail "a stop without a battle"
  echo "PASS"
  exit 0
fi
events() { sed -n 's/^game_host: frame [0-9]* event //p' host.out; }
requests() { grep '^REQ' server.out | sed 's/session={user_id=10001, session_key=<hidden>}/S/'; }

case $mode in
  copy1|copy2|copymismatch)
    asked=$copy
    if [ $mode = copymismatch ]; then
      asked=2
      grep -qx 'game_host: asked for copy 2, the server started copy 1: copy 1 is played and reported' host.out ||
        fail "the mismatch was not logged"
    fi
    # Copy 1 kills the computer's Guardian on its way to the commander.
    [ "$copy" = 1 ] && { outcome=0; damage=30; result=1; killed='[{id=1003, count=1}]'; } ||
      { outcome=512; damage=0; result=2; killed='[]'; }
    cat > want_reqs.txt <<EOF2
REQ 33 PktCS_Copy_Info {S}
REQ 35 PktCS_Copy_Start {S, copy_id=$asked, card_group=0}
REQ 37 PktCS_Copy_Stop {outcome=$outcome, S, copy_id=$copy, record={killed_cards=$killed, cmd_skills=[], cmd_damage=$damage, owner={user_id=-1, session_key=<hidden>}, extra=-1}}
EOF2
    requests > reqs.txt
    diff want_reqs.txt reqs.txt || fail "requests"
    events | grep -E '^(GED_COMBAT_STAGE_CHANGED|GED_COPY_COMBAT_RES)' | tail -2 > last.txt
    printf '%s\n' 'GED_COMBAT_STAGE_CHANGED("12", "3")' 'GED_COPY_COMBAT_RES("1")' > want_last.txt
    diff want_last.txt last.txt || fail "the last stage and the copy's result"
    events | grep -q '^GED_COMBAT_STAGE_CHANGED("1", "1")$' || fail "no first stage"
    grep -qx "RESULT $result" host.out || fail "result"
    ;;
  pvp|refused)
    events | grep -qx 'GED_SHOW_PVP_WAITTING("1")' || fail "no waiting screen"
    events | grep -qx 'GED_SHOW_MATCH_OK("8")' || fail "no pairing"
    events | grep -qx 'GED_COMBAT_GAME_EXIT("ShowEnd")' || fail "no end shown"
    grep -E '^(STAGE|  |RESULT|TALLY)' battle.out > want_stages.txt
    grep -E '^(STAGE|  |RESULT|TALLY)' host.out > stages.txt
    if [ $mode = pvp ]; then
      diff want_stages.txt stages.txt || fail "the stages and records differ from the local run"
      requests | grep -q 'PktCS_Combat_All_Info' && fail "a resynchronisation without a refusal"
    else
      requests | grep -qx 'REQ 95 PktCS_Combat_Deploy_Card {S, round=1, state_id=5, card_id=101, pos=1}' ||
        fail "no deploy"
      [ "$(requests | grep -c 'PktCS_Combat_All_Info')" = 1 ] || fail "not one snapshot request"
      requests | grep -qx 'REQ 115 PktCS_Combat_All_Info {S, round=-1, state_id=-1}' || fail "no resynchronisation"
      grep -q 'REC \[PktSC_Combat_All_Info\] combat_type = 1' host.out || fail "no snapshot"
      events | grep -qx 'GED_COMBAT_SCENE_RESET("Renew")' || fail "the battle was not renewed"
      # Rebuilt where the refusal left it, it plays the rest as recorded from
      # the round's call-in (whether the deploy state's end was shown before
      # the snapshot came depends on the timing).
      sed -n '/^STAGE 6 1$/,$p' want_stages.txt > want_rest.txt
      sed -n '/^STAGE 6 1$/,$p' stages.txt > rest.txt
      [ -s rest.txt ] && diff want_rest.txt rest.txt || fail "the battle did not play on to its end"
    fi
    grep -qx 'RESULT 1' host.out || fail "result"
    ;;
esac
echo "PASS"
