#!/bin/sh
# End to end: the host reads two lost orders from the loopback billing peer
# and asks the test game server on 127.0.0.1 to credit each of them. The
# server's decoded requests then hold one charge-order request per order id.
# Every step is bounded: the peer by its lifetime and the script's pipe, the
# server by its own limits, the host after a fixed number of frames.
# usage: lost_orders_run.sh GAME_HOST GAME_TEST_SERVER DEMO_DIR SOURCE_DIR WORK_DIR
set -u
host=$1 server=$2 demo=$3 src=$4 work=$5
rm -rf "$work"
mkdir -p "$work/served" "$work/W" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/../../lib/test_server.sh"

key=4f1c0de5a9b27e30c6d84b1f0a2e97c5
printf '{"Code":"0","Count":"2","Orders":[{"OrderId":"ORD-1"},{"OrderId":"ORD-2"}]}' > served/orders.json
start_http_peer "$src" --root served --game-key "$key" --lifetime 60

printf 'limit time 20\nlimit connections 1\n' > scenario.txt
start_test_server "$server" scenario.txt

cat > drive.txt <<DRIVE
at 3 SetGameKey $key
at 3 SetBillingUrl http://127.0.0.1:$peer_port
at 3 SetServerID 3&x
at 4 RequestLeakOrder
DRIVE
"$host" --data "$demo" --writable "$work/W" --gl recording --server "127.0.0.1:$port" --realtime \
  --frames 80 --print-events --drive drive.txt > host.out 2> host.err
rc=$?
wait $server_pid
[ $rc -eq 0 ] || fail "host exited $rc: $(tail -5 host.err)"

grep -q "analysisJson LeakOrder: ORD-1" host.out && grep -q "analysisJson LeakOrder: ORD-2" host.out ||
  fail "lost orders not read"
grep 'PktCS_Req_Charge_Order' server.out | sed 's/{session={user_id=0, session_key=<hidden>}, */{/' > reqs.txt
cat > want_reqs.txt <<'WANT'
REQ 178 PktCS_Req_Charge_Order {order_id="ORD-1"}
REQ 178 PktCS_Req_Charge_Order {order_id="ORD-2"}
WANT
diff want_reqs.txt reqs.txt > reqs.diff || { cat reqs.diff; cat server.out | head -20; fail "charge-order requests"; }
grep -q '^PROBLEM' server.out && fail "server problems"
if grep -qF "$key" host.out host.err server.out; then fail "the game key was printed"; fi
exec 3>&-
wait
echo "lost orders run passed"
