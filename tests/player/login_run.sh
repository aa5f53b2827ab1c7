#!/bin/sh
# The login end to end: the host on the demo data against the test game
# server on 127.0.0.1, a driver in the login scripts' place (account login,
# then on GED_LOGIN_SCCEED("0") the key login; the title script enters the
# run state on GED_ENTER_GAME and shows every failure in DemoPrompt).
#   returning        a known account reaches the run state
#   new              registration, role creation (which logs in by itself)
#   resume_arena     inside an arena battle: resumes into the combat state
#   resume_match     waiting in a tournament match: the run state, the match
#                    asked for, the tournament shown once the burst is in
#   wrong_password   the prompt, a tap on Retry, then the login passes
#   server_down      the port is closed; the server starts before the Retry
#   task_list_silent the burst's wait times out (15 s); Retry resends
#   closed_in_burst  the first connection closes in the burst
#   error_code_2     server error 2 ends the first connection
# A failure run's prompt equals its committed screenshot (±2); every run's
# requests, login events and states equal the committed record, it reaches
# its state once, and no output, capture or file holds a secret (password,
# session text, device id, session key).
# usage: login_run.sh CASE GAME_HOST GAME_TEST_SERVER GAME_SHOT_COMPARE DATA_DIR SCENARIO_DIR EXPECTED_DIR
#                     SHOTS_DIR WORK_DIR [update]
set -u
case=$1 host=$2 server=$3 compare=$4 data=$5 scenarios=$6 expected=$7 refs=$8 work=$9 update=${10:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work/W" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $case: $*"; exit 1; }
. "$here/../lib/test_server.sh"

password=pw-secret-7731 session=session-secret-5519 device=device-secret-9042
# The session key the scenarios' login reply gives.
session_key=792353564
# The run's pace: real time for most; the time-out's run steps 0.1 s a
# frame so that 15 s pass in a moment. A failure's prompt is shot at SHOT,
# Retry tapped at TAP (view pixels of its area's middle).
pace="--realtime" shot=80 tap=100 frames=150 retry="SendMsgLogin 0 acc-name $session $device" state=RUN
# The driver reads the player back once the model is filled.
readback=GED_GAME_STATE_RUN
scenario=$scenarios/login_failures/$case.scn
case $case in
  returning) scenario=$scenarios/login_returning.scn shot= ;;
  new) scenario=$scenarios/login_new.scn shot= ;;
  resume_arena) scenario=$scenarios/login_resume_arena.scn shot= state=COMBAT readback=GED_GAME_STATE_COMBAT ;;
  # The run state comes before the burst's replies here.
  resume_match) scenario=$scenarios/login_resume_match.scn shot= readback=GED_SHOW_TOUNAMENT ;;
  task_list_silent) pace="--dt 0.1" shot=230 tap=240 frames=320 retry=ResendMsgCache ;;
  wrong_password|server_down|closed_in_burst|error_code_2) ;;
  *) fail "unknown case" ;;
esac
# The server outlives the host's run whatever the machine's load: it is
# stopped once the host is done, and prints its record then.
sed -e 's/^limit time .*/limit time 90/' "$scenario" > scenario.txt

{
  echo "at 2 SetPassWd $password"
  echo "at 2 SetSession $session"
  echo "at 2 SetUin uin-123"
  if [ $case = new ]; then
    echo "at 4 SendMsg_Reg 0 newbie"
    echo "on GED_REGISTER_SUCCEED SendMsg_CreateRole 0 Hero 1"
  else
    echo "at 4 SendMsgLogin 0 acc-name $session $device"
  fi
  echo "on GED_LOGIN_SCCEED=0 SendMsgLoginByKey"
  echo "on GED_LOGIN_REQ $retry"
  echo "on $readback GetPlayerName"
  echo "on $readback GetPlayerData 0"
} > drive.txt
: > touches.txt
if [ -n "$shot" ]; then
  printf '%s begin 1 568 370\n%s end 1 568 370\n' $tap $((tap + 1)) > touches.txt
fi

if [ $case = server_down ]; then
  # A port nobody listens on; the server takes it once the client found it
  # closed (its capture shows the prompt), well before the Retry.
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  sed -i "s/^port .*/port $port/" scenario.txt
  (
    for i in $(seq 1 400); do
      grep -q 'GED_SHOW_PROMPT("ConnectErrorDisconnect")' c.txt 2>/dev/null && break
      sleep 0.05
    done
    exec "$server" scenario.txt > server.out 2>&1
  ) &
  server_pid=$!
else
  start_test_server "$server" scenario.txt
fi

shots=
[ -n "$shot" ] && shots="--screenshot-at $shot --shots $work"
# shellcheck disable=SC2086
timeout 90 "$host" --data "$data" --writable "$work/W" --server "127.0.0.1:$port" $pace --drive drive.txt \
  --touches touches.txt --capture c.txt --fail-on-box --frames $frames $shots > host.out 2> host.err
rc=$?
kill -TERM $server_pid 2>/dev/null
wait $server_pid 2>/dev/null
[ $rc -eq 0 ] || { tail -n 20 host.out host.err; fail "host exited $rc"; }

# The record: requests as the server decoded them, the login's events and
# states, and what the driver read back.
{
  grep '^REQ' server.out
  sed -n 's/^[0-9]*\tEVENT\t//p' c.txt |
    grep -E '^(GED_LOGIN|GED_REGISTER|GED_CREATE_ROLE|GED_SHOW_PROMPT|GED_ERROR_CODE|GED_ENTER_GAME|GED_GAME_STATE|GED_SHOW_TOUNAMENT|GED_DISCONNECT)'
  sed -n 's/^DRIVE frame [0-9]* \(GetPlayer.*\)/\1/p' host.out
  grep -E '^DemoPrompt' host.out
} > record.txt
if [ "$update" = update ]; then
  cp record.txt "$expected/$case.txt"
  [ -n "$shot" ] && cp "frame_$shot.png" "$refs/login_$case.png"
fi
diff "$expected/$case.txt" record.txt > record.diff || { cat record.diff; fail "record"; }
[ "$(grep -c "EVENT	GED_GAME_STATE_$state(" c.txt)" -eq 1 ] || fail "not in the $state state exactly once"
[ "$(grep -c 'EVENT	GED_ENTER_GAME(' c.txt)" -le 1 ] || fail "entered the game twice"
if [ -n "$shot" ]; then
  "$compare" "$refs/login_$case.png" "frame_$shot.png" > compare.out 2>&1 || { cat compare.out; fail "prompt shot"; }
fi
grep -q '^PROBLEM' server.out && { cat server.out; fail "server problems"; }
grep -rlF -e "$password" -e "$session" -e "$device" -e "$session_key" host.out host.err c.txt server.out W && fail "a secret shows"
echo "PASS"
