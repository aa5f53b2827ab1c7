#!/bin/sh
# The host against the test game server on 127.0.0.1, end to end: the server
# address from the settings store of the writable folder, the SDK answering
# from a file, a driver in the scripts' place logging in through the SDK and
# asking for two item packs and the deck list; then a second run on the same
# folder with another device id. Every step is bounded (the server stops by
# its own limits, the host after a fixed number of frames).
# usage: host_player_run.sh GAME_HOST GAME_TEST_SERVER DATA_DIR WORK_DIR
set -u
host=$1 server=$2 data=$3 work=$4
rm -rf "$work" && mkdir -p "$work/W" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/../../lib/test_server.sh"

cat > scenario.txt <<'SCN'
limit time 20
limit connections 1
on 17 reply 18 result=0 item_kind=0 items=[{item_key=5, count=2, info_values=[0, 0]}]
on 17 after 250 reply 18 result=0 item_kind=1 items=[{item_key=65548, count=1, info_values=[-1, 3]}]
on 19 reply 20 result=0 group_type=0 groups=[{slot=0, name="first", items=[5, 5]}]
SCN
printf 'init 1\nlogin 1 acct-e2e-5501 sess-e2e-7702\nuserinfo 2 {"user":"info-e2e-8803"}\n' > sdk.txt
cat > drive.txt <<'DRV'
at 2 sdk.init
at 3 GetDefaultAccount
at 5 sdk.userinfo
on GED_QVSDK_LOGIN SendMsgGetItemPack 0
on GED_QVSDK_LOGIN SendMsgGetItemPack 1
on GED_QVSDK_LOGIN SendMsgGetCardGroup
DRV
printf 'at 3 GetDefaultAccount\n' > drive2.txt

start_test_server "$server" scenario.txt
printf 'ServerIP\t127.0.0.1\nServerPort\t%s\n' "$port" > W/user_defaults.txt

"$host" --data "$data" --writable "$work/W" --gl recording --device-id dev-e2e-first-9931 \
  --sdk sdk.txt --drive drive.txt --print-events --realtime --frames 80 > host1.out 2> host1.err
rc=$?
wait $server_pid
[ $rc -eq 0 ] || fail "first run exited $rc"

grep -q 'event GED_QVSDK_LOGIN("1")' host1.out || fail "no GED_QVSDK_LOGIN 1"
packs=$(grep -c 'event GED_GET_ITEM_PACK()' host1.out)
[ "$packs" -eq 2 ] || fail "GED_GET_ITEM_PACK $packs times, want one per item (2)"
grep -q 'REC \[PktSC_Get_Card_Group\] result = 0' host1.out || fail "no deck list reply"
grep -q '^REQ 17 PktCS_Get_Item_Pack {session={user_id=0, session_key=<hidden>}, item_kind=0}$' server.out ||
  fail "item pack request"
grep -q '^REQ 19 PktCS_Get_Card_Group {session={user_id=0, session_key=<hidden>}, group_type=0}$' server.out ||
  fail "deck list request"
grep -q '^PROBLEM' server.out && fail "server problems"
# (The demo's scripts ask for the platform's server list after the SDK's
# login; its wait indicator closing is not the game server's link.)
grep -E 'GED_CONNECT_CLOSE|GED_DISCONNECT|ConnectError|no process' host1.out host1.err |
  grep -qv 'GED_CONNECT_CLOSE("RequestServerAddress")' && fail "the link did not stay open"
grep -q 'DRIVE frame 3 GetDefaultAccount() = \*\*\*' host1.out || fail "default account call"
account_file=W/AA878C37C30756EFA66EA39601CF9930
[ "$(cat $account_file)" = "$(printf 'USER_DOC_DEFAULT_ACCOUNT_DATA\tdev-e2e-first-9931')" ] || fail "default account file"

"$host" --data "$data" --writable "$work/W" --gl recording --device-id dev-e2e-second-4417 \
  --sdk sdk.txt --drive drive2.txt --frames 6 > host2.out 2> host2.err || fail "second run"
[ "$(cat $account_file)" = "$(printf 'USER_DOC_DEFAULT_ACCOUNT_DATA\tdev-e2e-first-9931')" ] ||
  fail "the default account followed the new device id"

# --server writes the address where the game reads it from.
"$host" --data "$data" --writable "$work/W" --gl recording --server 127.0.0.1:7999 --frames 2 > host3.out 2>&1 ||
  fail "third run"
grep -q "$(printf 'ServerPort\t7999')" W/user_defaults.txt || fail "--server did not reach the settings store"

# Nothing secret in any output: the password, the SDK's account and session,
# the analytics keys, both device ids, the user-info text.
for secret in qv8Tk2 acct-e2e-5501 sess-e2e-7702 6D2F0C1B9E8A47F3B5C4D1E0A9F8B7C6 \
              5c1e9a7b3d2f4e6a8b0c1d2e3f4a5b6c dev-e2e-first-9931 dev-e2e-second-4417 info-e2e-8803; do
  grep -l -- "$secret" host1.out host1.err host2.out host2.err host3.out server.out && fail "'$secret' printed"
done
echo "PASS"
