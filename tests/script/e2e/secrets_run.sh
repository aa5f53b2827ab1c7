#!/bin/sh
# A whole run in which the scripts set and read secrets (password, session,
# login key, game and application keys, the SDK's user-info text), send the
# registration and the account login to the test game server and hand every
# secret on in an event: the capture, the host's output and the server's
# output hold none of them. The capture also shows the page the scripts
# opened and their analytics report; the scripts read the game-URL list and
# ask for the lost orders with the signed query.
# usage: secrets_run.sh GAME_HOST GAME_TEST_SERVER SOURCE_DIR WORK_DIR
set -u
host=$1 server=$2 src=$3 work=$4
rm -rf "$work" && mkdir -p "$work/W" "$work/data" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
. "$src/tests/lib/test_server.sh"

. "$src/tests/lib/data_set.sh"
demo_data_base "$src/demo" data
cp "$src/tests/script/secrets/"* data/
touch data/resourceMap.txt

# The platform's game-URL list and the billing server: the loopback HTTP
# peer, which answers the lost-order query only when its signature holds.
mkdir -p served
printf '<List><GameUrl>http://u/0</GameUrl><GameUrl>http://u/1</GameUrl><GameUrl>http://u/2</GameUrl></List>' \
  > served/list.xml
printf '{"Code":"0","Count":"1","Orders":[{"OrderId":"ORD-1"}]}' > served/orders.json
start_http_peer "$src" --root served --game-key gamekey-secret-4716 --lifetime 60

printf 'port 0\nlimit time 20\nlimit connections 1\n' > scenario.txt
start_test_server "$server" scenario.txt
{
  printf 'ServerIP\t127.0.0.1\nServerPort\t%s\nGameKey\tgamekey-secret-4716\nAppKey\tappkey-secret-4717\n' "$port"
  printf 'ServerListUrl\thttp://127.0.0.1:%s/files/list.xml?a=1\nBillingUrl\thttp://127.0.0.1:%s\n' "$peer_port" "$peer_port"
} > W/user_defaults.txt
printf 'login 0 sdk-account sdk-session-4718\nuserinfo 1 {"token":"userinfo-secret-4715"}\n' > sdk.txt

"$host" --data "$work/data" --writable "$work/W" --gl recording --realtime --fail-on-box --frames 60 \
  --capture capture.txt --sdk sdk.txt > host.out 2> host.err
rc=$?
wait $server_pid
[ $rc -eq 0 ] || fail "host exited $rc: $(tail -3 host.out)"

grep -q '^Secrets: handed on' host.out || fail "the script did not run"
# The game-URL list reached the scripts; the lost-order query was signed
# (the peer answers only then) and its log line shows the query, not the key.
grep -qx 'Secrets: DataDefault http://u/2' host.out || fail "no game URL: $(grep 'Secrets:' host.out)"
grep -qE "^>>>requestLeakOrder\(\)>>> szFullUrl http://127.0.0.1:$peer_port/open/GetLostOrders.ashx\?GameId=311&ServerId=&RoleId=[0-9]+&Time=[0-9]+&Sign=[0-9A-F]{32}\$" host.out ||
  fail "no signed lost-order query in the log"
grep -qx 'analysisJson LeakOrder: ORD-1' host.out || fail "the lost orders were not read"
# The secrets went where they belong: the event that carries them and the
# two requests.
grep -q 'SECRETS_SEEN("\*\*\*", "\*\*\*", "\*\*\*", "\*\*\*", "\*\*\*", "\*\*\*")' capture.txt ||
  fail "the event with the secrets is not in the capture: $(grep SECRETS_SEEN capture.txt)"
# The SDK's login answered with its event.
grep -q '	EVENT	GED_QVSDK_LOGIN(' capture.txt || fail "no SDK login event"
# The page opened and the analytics report are in the capture too.
grep -q '	URL	https://127.0.0.1/help$' capture.txt || fail "no opened page in the capture"
grep -q '	ANALYTICS	onEvent("login", {"account": "uin-1"})$' capture.txt || fail "no analytics report in the capture"
grep -q '^REQ 10 PktCS_Reg_User' server.out || fail "no registration request"
grep -q '^REQ [0-9]* PktCS_Login_Account' server.out || fail "no login request"
for secret in passwd-secret-4711 session-secret-4712 resurl-secret-4713 loginkey-secret-4714 \
              userinfo-secret-4715 gamekey-secret-4716 appkey-secret-4717 sdk-session-4718; do
  grep -l -a -F "$secret" capture.txt host.out host.err server.out && fail "$secret shown"
done
echo "secrets run passed"
