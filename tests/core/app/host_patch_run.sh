#!/bin/sh
# Packs a patch folder into <work>/w/patch.dat and runs the host from <work>
# with the relative writable folder "w"; prints the host's output and its exit
# status. With "hostile" as the patch folder, the patch is made here: a
# binary chunk, a script outside the resource tree named by absolute path, a
# script calling os.execute, a script that never ends, one that doubles a
# string until memory runs out and two backtracking pattern matches.
# usage: host_patch_run.sh <game_host> <game_pack> <data> <work> <patch folder | hostile>
host=$1 pack=$2 data=$3 work=$4 src=$5
rm -rf "$work" && mkdir -p "$work/w" || exit 1
if [ "$src" = hostile ]; then
    src="$work/src"
    mkdir -p "$src" "$work/outside"
    printf 'print("OUTSIDE SCRIPT RAN")\nfunction evil_Init() end\n' > "$work/outside/evil.lua"
    # The signature of a precompiled chunk, then bytes no text holds.
    printf '\033LuaQ\000\001\004\010\004\010\000\377\377\377\377' > "$src/Precompiled.lua"
    printf 'function Shell_Init()\n    os.execute("echo SHELL COMMAND RAN")\nend\n' > "$src/Shell.lua"
    printf 'function Endless_Init()\n    while true do end\nend\n' > "$src/Endless.lua"
    printf 'function Doubling_Init()\n    local s = "x"\n    for i = 1, 34 do s = s .. s end\n    print("DOUBLING FINISHED")\nend\n' > "$src/Doubling.lua"
    printf 'function Pattern_Init()\n    string.find(string.rep("a", 60), "a*a*a*a*a*a*a*a*a*a*a*a*b")\n    print("PATTERN FINISHED")\nend\n' > "$src/Pattern.lua"
    printf 'function Gsub_Init()\n    string.gsub(string.rep("a", 60), "a*a*a*a*a*a*a*a*a*a*a*a*b", "x")\n    print("GSUB FINISHED")\nend\n' > "$src/Gsub.lua"
    printf -- '-- runs after the hostile rows: the game went on\nfunction After_Init()\n    print("After_Init: the logic scripts went on")\nend\n' > "$src/After.lua"
    printf 'INT\tSTRING\n1\tPrecompiled\n2\t%s/outside/evil\n3\tShell\n4\tEndless\n5\tDoubling\n6\tPattern\n7\tGsub\n8\tAfter\n' "$work" > "$src/logicScript.tab"
fi
"$pack" --bare create "$work/w/patch.dat" "$src" >/dev/null || exit 1
cd "$work" || exit 1
if [ -n "${PEAK_RESIDENT_MIB:-}" ]; then
    # The host's peak resident memory, against the bound the caller gives;
    # drawn to the recording backend, so the software renderer's own memory
    # (about 80 MiB, more with its threads on a busy machine) is not counted.
    python3 -c '
import resource, subprocess, sys
rc = subprocess.call(sys.argv[2:], stderr=subprocess.STDOUT)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print("peak resident %d MiB: %s" % (peak, "within the bound" if peak < int(sys.argv[1]) else "PAST THE BOUND"))
sys.exit(rc)' "$PEAK_RESIDENT_MIB" "$host" --data "$data" --writable w --gl recording --frames 3
else
    "$host" --data "$data" --writable w --frames 3 2>&1
fi
echo "host exit $?"
