#!/bin/sh
# End to end: the host on the demo data runs the download state against the
# loopback HTTP peer (version, consent, download, install, patch restart);
# the writable folder then holds the new patch package, and the next start
# reads its version and runs the patched logic script.
# usage: patch_run.sh GAME_HOST GAME_PACK DEMO_DIR SOURCE_DIR WORK_DIR
set -u
host=$1 pack=$2 demo=$3 src=$4 work=$5
rm -rf "$work"
mkdir -p "$work/patch" "$work/served" "$work/W"
fail() { echo "FAIL: $*"; exit 1; }

# The patch: a higher resource version and a changed logic script.
echo 7 > "$work/patch/version.txt"
sed 's/DemoHello_Init: DemoMain has started/DemoHello_Init: PATCHED TEXT, DemoMain has started/' \
  "$src/demo/scripts/DemoHello.lua" > "$work/patch/DemoHello.lua"
"$pack" --bare --compress --encipher create "$work/served/patch.dat" "$work/patch" > /dev/null || fail "pack"
md5=$(md5sum "$work/served/patch.dat" | cut -d' ' -f1 | tr a-f A-F)
printf '{"ver":1,"ResVersion":7,"ResVersionLimit":0,"MD5":"%s","EnforceUpdate":1}' "$md5" > "$work/served/version.txt"

# The peer lives while its input is open: this script holds the writing end
# of a pipe, so the peer stops when the script ends, whatever way it ends.
key=4f1c0de5a9b27e30c6d84b1f0a2e97c5
printf '{"Code":"0","Count":"2","Orders":[{"OrderId":"ORD-1"},{"OrderId":"ORD-2"}]}' > "$work/served/orders.json"
mkfifo "$work/peer.in"
python3 "$src/tools/http_peer.py" --root "$work/served" --game-key "$key" --lifetime 60 \
  < "$work/peer.in" > "$work/peer.out" 2>&1 &
exec 3> "$work/peer.in"
i=0
while ! grep -q '^PORT' "$work/peer.out" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "peer did not start"; sleep 0.05
done
port=$(sed -n 's/^PORT \([0-9]*\)/\1/p' "$work/peer.out")

cat > "$work/drive.txt" <<DRIVE
at 2 InitDownloader http://127.0.0.1:$port/files/
at 3 ChangeGameState 0 download
on GED_NEED_DOWNLOAD_RES ResDownloadAgreed
at 120 IsPatchReplaced
at 120 ChangeGameState 1 login
at 150 SetGameKey $key
at 150 SetBillingUrl http://127.0.0.1:$port
at 150 SetServerID 3&x
at 151 RequestLeakOrder
at 200 GetPatchResVersion
DRIVE
"$host" --data "$demo" --writable "$work/W" --gl recording --realtime --frames 220 --print-events \
  --drive "$work/drive.txt" > "$work/run1.out" 2>&1 || fail "first run: $(tail -5 "$work/run1.out")"
cat "$work/run1.out" | grep -E "DRIVE|DOWNLOAD|PATCHED" | head -40
grep -q "IsPatchReplaced() = 1" "$work/run1.out" || fail "no patch installed"
grep -q "analysisJson LeakOrder: ORD-1" "$work/run1.out" && grep -q "analysisJson LeakOrder: ORD-2" "$work/run1.out" ||
  fail "lost orders not read"
"$pack" list "$work/W/patch.dat" > "$work/list.out" || fail "list"
grep -q "DemoHello.lua" "$work/list.out" && grep -q "version.txt" "$work/list.out" || fail "patch entities"

cat > "$work/drive2.txt" <<DRIVE
at 3 GetPatchResVersion
DRIVE
"$host" --data "$demo" --writable "$work/W" --gl recording --frames 6 --drive "$work/drive2.txt" \
  > "$work/run2.out" 2>&1 || fail "second run"
grep -q "GetPatchResVersion() = 7" "$work/run2.out" || fail "new version not read"
grep -q "DemoHello_Init: PATCHED TEXT" "$work/run2.out" || fail "patched script not run"
# Neither the game key nor a signing text (which starts with it) is printed.
if grep -qF "$key" "$work/run1.out" "$work/run2.out" "$work/list.out"; then fail "the game key was printed"; fi
# What the game made in the writable folder is owner-only, like the folder.
wide=$(find "$work/W" -mindepth 1 -perm /077)
[ -z "$wide" ] || fail "not owner-only: $wide"
exec 3>&-
wait
echo "patch run passed"
