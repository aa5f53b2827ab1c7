# Sourced by the demo game's runners: the platform's server list and the
# resource server the demo's patch step talks to, both served by
# tools/http_peer.py from a folder of the run's own.
#
# serve_demo_patch SOURCE_DIR BUILD_DIR WRITABLE_DIR OFFER
#   OFFER is what the resource server offers:
#     patch    demo/patch/ packed as "patch.dat" (resource version 2) with its
#              MD5 and its signature
#     none     nothing newer than the shipped resources
#     md5      that patch, announced with another MD5
#     sign     that patch, signed by another key
#     refused  no server list: the list's address answers an error
# Starts the peer (its output in peer.out, each request's path and query in
# http.log; it stops by itself after three minutes, and when the caller
# ends, whatever way it ends: the caller holds its input, descriptor 3),
# sets `peer_port` and writes the writable folder's settings
# "ServerListUrl" and "PatchPublicKey". Fails through the caller's `fail`.
serve_demo_patch() {
  local src=$1 build=$2 writable=$3 offer=$4 pack
  pack=$build/tools/pack/game_pack
  mkdir -p served keys
  # A fresh key pair each run: the public half is the game's setting, the
  # private half signs the patch and stays in this folder.
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out keys/patch.pem 2> keys/openssl.err &&
    openssl pkey -in keys/patch.pem -pubout -out keys/patch.pub 2>> keys/openssl.err ||
    fail "openssl: $(cat keys/openssl.err)"
  local resversion=2 md5= signature=
  if [ "$offer" = none ] || [ "$offer" = refused ]; then
    resversion=1
  else
    "$pack" --bare --compress --encipher create served/patch.dat "$src/demo/patch" > pack.out 2>&1 ||
      fail "game_pack: $(cat pack.out)"
    # Sent in four pieces a tenth of a second apart, so that the download
    # window shows the transfer under way.
    echo "4 0.1" > served/patch.dat.pace
    md5=$(md5sum served/patch.dat | cut -d' ' -f1 | tr a-f A-F)
    signature=$("$pack" sign keys/patch.pem served/patch.dat) || fail "game_pack sign"
    case $offer in
      md5) md5=$(printf 'another file' | md5sum | cut -d' ' -f1 | tr a-f A-F) ;;
      sign)
        openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out keys/other.pem 2>> keys/openssl.err ||
          fail "openssl: $(cat keys/openssl.err)"
        signature=$("$pack" sign keys/other.pem served/patch.dat) || fail "game_pack sign" ;;
    esac
  fi
  printf '{"ver":1,"ResVersion":%s,"ResVersionLimit":0,"MD5":"%s","EnforceUpdate":1,"Signature":"%s"}' \
    "$resversion" "$md5" "$signature" > served/version.txt
  start_http_peer "$src" --root served --log http.log --lifetime 180
  # The list: the game URLs in their fixed order, the sixteenth the
  # resource server's address; one game server.
  {
    printf '<GameServerList>'
    for i in $(seq 1 15); do printf '<GameUrl>http://127.0.0.1:%s/files/url%s</GameUrl>' "$peer_port" "$i"; done
    printf '<GameUrl>http://127.0.0.1:%s/files/</GameUrl>' "$peer_port"
    printf '<GameServerInfo><GameServerId>1</GameServerId><GameServerName>Demo</GameServerName>'
    printf '<GameServerIp>127.0.0.1</GameServerIp><Port>0</Port></GameServerInfo></GameServerList>'
  } > served/list.xml
  local list="http://127.0.0.1:$peer_port/files/list.xml?game=demo"
  [ "$offer" = refused ] && list="http://127.0.0.1:$peer_port/status/503?body=closed"
  # The store's format: key, a tab, the value with its line ends as "\n".
  printf 'ServerListUrl\t%s\nPatchPublicKey\t%s\n' "$list" "$(awk '{ printf "%s\\n", $0 }' keys/patch.pub)" \
    > "$writable/user_defaults.txt"
}
