#!/bin/sh
# End to end: a data set whose own logic script plays a whole local battle
# through the "Combat" table (set-up, Begin, the replay loop on every stage
# change, the moves of both camps, SkillEnd) until it is decided. Its stages
# and result equal the battle driver's committed trace of the same battle.
# usage: local_battle_run.sh GAME_HOST SOURCE_DIR WORK_DIR
set -u
host=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work/data" "$work/W"
fail() { echo "FAIL: $*"; exit 1; }
. "$src/tests/lib/data_set.sh"
demo_data_base "$src/demo" "$work/data"
cp "$src"/tests/script/combat/* "$work/data/"
touch "$work/data/resourceMap.txt"

"$host" --data "$work/data" --writable "$work/W" --gl recording --frames 1500 --fail-on-box \
  > "$work/run.out" 2>&1 || fail "the run: $(tail -5 "$work/run.out")"
grep -E '^(STAGE|RESULT)' "$work/run.out" > "$work/stages.got"
grep -E '^(STAGE|RESULT)' "$src/tests/combat/battle/seed1.trace" > "$work/stages.want"
diff "$work/stages.want" "$work/stages.got" > "$work/stages.diff" || fail "stages differ: $(head -20 "$work/stages.diff")"
for want in \
  "LocalBattle: FLOW local, type 0, host camp 0" \
  "LocalBattle: command skills 1, first 76 0, held true, show -1" \
  "LocalBattle: record queue 68098 group 1 buff 1 target 2 hit 7 effect 1 [-10,-10,20]" \
  "LocalBattle: record queue 199170 victim 2 camp 1 pos 0" \
  "LocalBattle: record queue 199170 group 1 killed 2"; do
  grep -qxF "$want" "$work/run.out" || fail "missing: $want"
done
hp=$(sed -n 's/^LocalBattle: commander hp //p' "$work/run.out" | tr '\n' ' ')
[ "$hp" = "30 20 10 0 " ] || fail "commander hp $hp"
echo "local battle run passed"
