#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with.
# Safe to run again: when everything is present it changes nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.1-0-dev libtolua++5.1-dev lua-cjson-dev
  libjsoncpp-dev libcurl4-openssl-dev libxml2-dev libssl-dev
  zlib1g-dev libbz2-dev lzma-dev liblzma-dev liblzo2-dev
  libpng-dev libjpeg-dev libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  clang libclang-rt-14-dev python3 locales openssl
  libsdl2-dev libsdl2-mixer-dev xvfb xdotool x11-apps imagemagick libx11-dev vorbis-tools
  libcli11-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
