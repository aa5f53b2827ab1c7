#!/bin/sh
# The host on the demo data against the test game server on 127.0.0.1, the
# player screens' requests made by a logic script of the data set (the host
# drives nothing): it lists two mail pages, reads a mail with two attachments
# and deletes it (its id above 2^53), lists two friend pages and invites a
# player, lists a shop and buys, lists the tasks and completes one, asks for
# a ladder page, then registers, changes an item, writes a mail and invites
# a player by a GBK name (each text converted once), one step
# every 0.15 s so that each reply's event is delivered in a frame of its
# own, and at the end prints what the model holds. The server answers from
# the checked-in scenario; both stop by their own limits.
# usage: host_features_run.sh GAME_HOST GAME_TEST_SERVER DATA_DIR SCENARIO WORK_DIR
set -u
host=$1 server=$2 data=$3 scenario=$4 work=$5
fixture=$(cd "$(dirname "$0")/host_features" && pwd)
lib=$(cd "$(dirname "$0")/../lib" && pwd)
rm -rf "$work" && mkdir -p "$work/W" "$work/data" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
. "$lib/test_server.sh"

sed -e 's/^port .*/port 0/' -e 's/^limit time .*/limit time 20/' -e 's/^limit connections .*/limit connections 1/' \
  "$scenario" > scenario.txt
big=9007199254740993
# The data set: the demo's tables but its logic-script and window tables,
# then the data set's own files.
. "$lib/data_set.sh"
demo_data_base "$data" data
cp "$fixture"/* data/
touch data/resourceMap.txt

start_test_server "$server" scenario.txt
printf 'ServerIP\t127.0.0.1\nServerPort\t%s\n' "$port" > W/user_defaults.txt

"$host" --data "$work/data" --writable "$work/W" --gl recording --print-events --realtime --fail-on-box \
  --frames 200 > host.out 2> host.err
rc=$?
wait $server_pid
[ $rc -eq 0 ] || fail "host exited $rc"

# The events of these replies, in the order the replies came.
sed -n 's/^game_host: frame [0-9]* //p' host.out | grep -E '^event (GED_SHOW_MAIL|GED_DELETE_MAIL_SUCESS|GED_FRIEND_OP_RESULT|GED_SHOP_RESULT|GED_TASK_REFRESH|GED_GET_REWARD_SUCCESS|GED_UPDATE_RANKLIST)\(' > events.txt
cat > want.txt <<'EOF2'
event GED_SHOW_MAIL()
event GED_SHOW_MAIL()
event GED_DELETE_MAIL_SUCESS()
event GED_FRIEND_OP_RESULT("0", "1", "")
event GED_FRIEND_OP_RESULT("0", "1", "")
event GED_FRIEND_OP_RESULT("0", "0", "")
event GED_SHOP_RESULT("0", "2")
event GED_TASK_REFRESH()
event GED_GET_REWARD_SUCCESS("5")
event GED_UPDATE_RANKLIST("5", "0")
event GED_FRIEND_OP_RESULT("0", "0", "")
EOF2
diff want.txt events.txt > events.diff || { cat events.diff; fail "events"; }

# The requests as the server decoded them, in order.
grep '^REQ' server.out | sed 's/{session={user_id=0, session_key=<hidden>}, */{/; s/{session={user_id=0, session_key=<hidden>}}/{}/' > reqs.txt
cat > want_reqs.txt <<EOF2
REQ 55 PktCS_Mail_List {mail_type=1, range_begin=0, range_size=50}
REQ 55 PktCS_Mail_List {mail_type=1, range_begin=50, range_size=50}
REQ 60 PktCS_Mail_Read {mail_id=$big}
REQ 62 PktCS_Mail_Delete {mail_id=$big}
REQ 82 PktCS_Friend_List_Friend {range_begin=0, range_size=20}
REQ 82 PktCS_Friend_List_Friend {range_begin=20, range_size=20}
REQ 76 PktCS_Friend_Invite {name="Dee"}
REQ 125 PktCS_Shop_List {category=0}
REQ 123 PktCS_Shop_Buy {category=0, goods_id=12}
REQ 158 PktCS_Task_List {}
REQ 162 PktCS_Task_Complete {task_id=5}
REQ 49 PktCS_Ladder_Rank_List {rank_kind=0, page=0}
REQ 10 PktCS_Reg_User {login_type=3, account="reg你", password=***, channel_id="538639282"}
REQ 27 PktCS_Item_Change {item_key=196613}
REQ 57 PktCS_Mail_Write {to_id=501, text_1="你", text_2="body"}
REQ 76 PktCS_Friend_Invite {name="你"}
EOF2
diff want_reqs.txt reqs.txt > reqs.diff || { cat reqs.diff; fail "requests"; }

# The model after the replies: box 1 holds the two other mails.
for line in 'GetMailListCount(1) = 2' 'GetMailIdByIndex(1, 0) = 42' \
            'GetFriendNumber() = 3' 'GetFriendTotalNumber() = 21' 'GetTaskSize() = 1'; do
  grep -qxF "HostFeatures: $line" host.out || fail "missing: $line"
done
grep -q 'REC \[PktSC_Mail_List\] result = 0' host.out || fail "no mail list reply line"
# The registration's log line names the name as the script gave it (GBK).
printf '>>>CScriptFunctionPlayerData::SendMsg_Reg>>> loginType=3, szName=reg\304\343\n' > want_reg.txt
grep -aF -f want_reg.txt host.out > /dev/null || fail "no registration log line"
grep -q '^PROBLEM' server.out && fail "server problems"
grep -qE 'GED_CONNECT_CLOSE|GED_DISCONNECT|ConnectError|no process' host.out host.err && fail "the link did not stay open"
echo "PASS"
