# Sourced by the end-to-end scripts that talk to the test game server.
# start_test_server SERVER SCENARIO: starts it in the background (its output in
# server.out), waits for the port it chose and sets `server_pid` and `port`;
# fails through the caller's `fail` when it does not come up.
start_test_server() {
  "$1" "$2" > server.out 2>&1 &
  server_pid=$!
  port=
  for i in $(seq 1 100); do
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' server.out)
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  kill $server_pid
  cat server.out
  fail "the test server did not start"
}

# start_http_peer SOURCE_DIR ARGS...: starts tools/http_peer.py with ARGS in
# the background (its output in peer.out) and sets `peer_port`. The peer
# lives while its input is open: the caller holds the writing end of a pipe
# (descriptor 3), so the peer stops when the caller ends, whatever way it
# ends. Fails through the caller's `fail` when it does not come up.
start_http_peer() {
  peer_src=$1; shift
  mkfifo peer.in
  python3 "$peer_src/tools/http_peer.py" "$@" < peer.in > peer.out 2>&1 &
  exec 3> peer.in
  i=0
  while ! grep -q '^PORT' peer.out 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 100 ] && fail "peer did not start"; sleep 0.05
  done
  peer_port=$(sed -n 's/^PORT \([0-9]*\)/\1/p' peer.out)
}
