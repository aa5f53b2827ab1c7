#!/usr/bin/env bash
# Writes demo/resourceMap.txt: one line "name|folder/" for every demo file in a
# sub-folder, so the resource path manager finds each file by its bare name.
# Run it after adding or moving a demo file (a test checks the map is current).
# The patch/ folder is not shipped data (the demo game's patch package).
set -euo pipefail
cd "$(dirname "$0")/../demo"
find . -mindepth 2 -type f ! -name CMakeLists.txt ! -path './patch/*' | sed 's|^\./||' | LC_ALL=C sort |
  while IFS= read -r f; do
    printf '%s|%s/\n' "$(basename "$f")" "$(dirname "$f")"
  done > resourceMap.txt
