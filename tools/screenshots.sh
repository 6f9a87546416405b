#!/bin/sh
# Makes the README's screenshots with the driver (offscreen EGL):
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
# run: level 8's road from a save at level 8; arena, battle, victory and the
# reward popup: level 1 played from a first start; a full board against
# level 45's army; the lucky box after level 1 won with three keys; a lost
# battle's popup; the statue collection (locked, building, finished) from a
# save holding 40 bricks; a challenge battle at stage 16. CF_RENDER_STATS=1
# prints each frame's draw calls and cost.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/dev}
out=${2:-$here/../docs}
game=$build/crowdforge
settings=$here/../tests/scenarios/offline_settings.json
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
for f in run arena battle lucky lose collection challenge; do sed "s#OUT/#$out/#g" "$here/screenshots/$f.txt" > "$tmp/$f.txt"; done

# A save at level 8 (as after seven won levels) for the run.
printf 'consent yes\nuntil scene=Main 10\nquit\n' > "$tmp/init.txt"
"$game" --headless --data "$tmp/d8" --settings "$settings" --script "$tmp/init.txt" > /dev/null
python3 - "$tmp/d8/store.json" <<'PY'
import json, sys
p = sys.argv[1]
store = json.load(open(p))
save = json.loads(store["GameSave"])
save["level"] = 8
save["allLevelWin"] = 8
store["GameSave"] = json.dumps(save, separators=(",", ":"))
json.dump(store, open(p, "w"))
PY
rm -f "$tmp/d8/store.json.bak"
# A save at level 1 holding three keys, for the lucky box.
"$game" --headless --data "$tmp/d1" --settings "$settings" --script "$tmp/init.txt" > /dev/null
python3 - "$tmp/d1/store.json" <<'PY'
import json, sys
p = sys.argv[1]
store = json.load(open(p))
save = json.loads(store["GameSave"])
save["keyCollected"] = 3
store["GameSave"] = json.dumps(save, separators=(",", ":"))
json.dump(store, open(p, "w"))
PY
rm -f "$tmp/d1/store.json.bak"
"$game" --headless --offscreen --data "$tmp/d8" --settings "$settings" --script "$tmp/run.txt"
"$game" --headless --offscreen --settings "$settings" --script "$tmp/arena.txt"
"$game" --headless --offscreen --settings "$settings" --script "$tmp/battle.txt"
"$game" --headless --offscreen --data "$tmp/d1" --settings "$settings" --script "$tmp/lucky.txt"
"$game" --headless --offscreen --settings "$settings" --script "$tmp/lose.txt"
# A returning player at level 3 with 40 bricks, for the collection.
"$game" --headless --data "$tmp/dc" --settings "$settings" --script "$tmp/init.txt" > /dev/null
python3 - "$tmp/dc/store.json" <<'PY'
import json, sys
p = sys.argv[1]
store = json.load(open(p))
save = json.loads(store["GameSave"])
save.update(bricks=40, gold=500, level=3, allLevelWin=3)
store["GameSave"] = json.dumps(save, separators=(",", ":"))
json.dump(store, open(p, "w"))
PY
rm -f "$tmp/dc/store.json.bak"
"$game" --headless --offscreen --data "$tmp/dc" --settings "$settings" --script "$tmp/collection.txt"
"$game" --headless --offscreen --settings "$settings" --script "$tmp/challenge.txt"
