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
