#!/bin/sh
# End to end: the loopback HTTP peer answers the version file and the lost
# orders with arrays nested 1,001 and 100,000 deep. The host logs each
# refusal, takes the downloader's error path, keeps its orders and runs on
# to its last frame (exit 0).
# usage: deep_json_run.sh GAME_HOST DEMO_DIR SOURCE_DIR WORK_DIR
set -u
host=$1 demo=$2 src=$3 work=$4
rm -rf "$work"
mkdir -p "$work" || exit 1
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
key=4f1c0de5a9b27e30c6d84b1f0a2e97c5

for depth in 1001 100000; do
  mkdir -p "served$depth" "W$depth"
  python3 -c "import sys; sys.stdout.write('[' * int(sys.argv[1]))" "$depth" > "served$depth/version.txt"
  cp "served$depth/version.txt" "served$depth/orders.json"
  mkfifo "peer$depth.in"
  python3 "$src/tools/http_peer.py" --root "served$depth" --game-key "$key" --lifetime 60 \
    < "peer$depth.in" > "peer$depth.out" 2>&1 &
  exec 3> "peer$depth.in"
  i=0
  while ! grep -q '^PORT' "peer$depth.out" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 100 ] && fail "peer did not start"; sleep 0.05
  done
  port=$(sed -n 's/^PORT \([0-9]*\)/\1/p' "peer$depth.out")
  cat > "drive$depth.txt" <<DRIVE
at 2 InitDownloader http://127.0.0.1:$port/files/
at 3 ChangeGameState 0 download
at 30 ChangeGameState 1 login
at 31 SetGameKey $key
at 31 SetBillingUrl http://127.0.0.1:$port
at 31 SetServerID 3
at 32 RequestLeakOrder
DRIVE
  "$host" --data "$demo" --writable "W$depth" --gl recording --realtime --frames 70 --print-events \
    --drive "drive$depth.txt" > "host$depth.out" 2>&1
  rc=$?
  exec 3>&-
  wait
  [ $rc -eq 0 ] || fail "nested $depth: host exited $rc: $(tail -5 "host$depth.out")"
  grep -q "version reply refused: nested deeper than" "host$depth.out" || fail "nested $depth: version not refused"
  grep -q "Order Json Error.*nested deeper than" "host$depth.out" || fail "nested $depth: orders not refused"
  grep -q "ran 70 frames" "host$depth.out" || fail "nested $depth: the host did not run on"
done
echo "deep json run passed"
