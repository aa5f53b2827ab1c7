#!/bin/sh
# End to end, the scripts in their own place: a data set whose own logic
# script points the downloader at the loopback HTTP peer, enters the download
# state, agrees to the offered patch and, once the patch is installed, leaves
# for the login state. The host only runs frames: it drives nothing. The
# patch restart then runs the patch's logic script, and so does the next start.
# usage: self_patch_run.sh GAME_HOST GAME_PACK SOURCE_DIR WORK_DIR
set -u
host=$1 pack=$2 src=$3 work=$4
rm -rf "$work"
mkdir -p "$work/data" "$work/served" "$work/W"
fail() { echo "FAIL: $*"; exit 1; }
fixture="$src/tests/script/self_patch"

# The data set: the demo's tables but its logic-script and window tables,
# then the data set's own files over them.
. "$src/tests/lib/data_set.sh"
demo_data_base "$src/demo" "$work/data"
for f in "$fixture"/*; do [ -f "$f" ] && cp "$f" "$work/data/"; done
touch "$work/data/resourceMap.txt"

# The data set is at resource version 1; the patch the peer serves brings
# version 7 and the new logic script.
"$pack" --bare --compress --encipher create "$work/served/patch.dat" "$fixture/patch" > /dev/null || fail "pack"
md5=$(md5sum "$work/served/patch.dat" | cut -d' ' -f1 | tr a-f A-F)
printf '{"ver":1,"ResVersion":7,"ResVersionLimit":0,"MD5":"%s","EnforceUpdate":1}' "$md5" > "$work/served/version.txt"

# The peer lives while its input is open: this script holds the writing end
# of a pipe, so the peer stops when the script ends, whatever way it ends.
mkfifo "$work/peer.in"
python3 "$src/tools/http_peer.py" --root "$work/served" --log "$work/peer.log" --lifetime 60 \
  < "$work/peer.in" > "$work/peer.out" 2>&1 &
exec 3> "$work/peer.in"
i=0
while ! grep -q '^PORT' "$work/peer.out" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "peer did not start"; sleep 0.05
done
port=$(sed -n 's/^PORT \([0-9]*\)/\1/p' "$work/peer.out")
sed -i "s|@BASE_URL@|http://127.0.0.1:$port/files/|" "$work/data/SelfPatch.lua"

"$host" --data "$work/data" --writable "$work/W" --gl recording --realtime --frames 200 --fail-on-box \
  > "$work/run1.out" 2>&1 || fail "first run: $(tail -5 "$work/run1.out")"
grep "SelfPatch" "$work/run1.out"
# The lines the script prints, in the order it must print them.
expect_in_order() {
  out=$1; shift
  left=$(grep -n "" "$out")
  for want in "$@"; do
    line=$(printf '%s\n' "$left" | grep -F -m1 "$want") || fail "missing or out of order: $want"
    n=${line%%:*}
    left=$(printf '%s\n' "$left" | awk -F: -v n="$n" '$1 > n')
  done
}
expect_in_order "$work/run1.out" \
  "SelfPatch_Init: downloader at http://127.0.0.1:$port/files/" \
  "SelfPatch: game state 0" \
  "SelfPatch: patch offered, enforced 1" \
  "SelfPatch: download done, IsResChanged true" \
  "SelfPatch_Init: the patched logic script runs, game state 1"
grep -q "download failed" "$work/run1.out" && fail "the download failed"
grep -q "^/files/version.txt" "$work/peer.log" && grep -q "^/files/patch.dat" "$work/peer.log" || fail "peer requests"
[ -f "$work/W/patch.dat" ] || fail "no patch installed"

# The next start reads the installed patch: its logic script runs, the first
# one never does.
"$host" --data "$work/data" --writable "$work/W" --gl recording --frames 6 --fail-on-box > "$work/run2.out" 2>&1 ||
  fail "second run: $(tail -5 "$work/run2.out")"
grep -q "SelfPatch_Init: the patched logic script runs, game state -1" "$work/run2.out" || fail "patched script not run"
grep -q "downloader at" "$work/run2.out" && fail "the old logic script ran"
exec 3>&-
wait
echo "self patch run passed"
