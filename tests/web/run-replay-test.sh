#!/usr/bin/env bash
# The replay check: records a scripted level with the native build, then plays
# the recording natively and as WebAssembly under Node. All three must end in
# the same game-state hash: the same input gives the same game on both builds.
#   tests/web/run-replay-test.sh CROWDFORGE_BIN
set -euo pipefail
bin="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
export NODE_PATH=/usr/share/nodejs
timeout 600 cmake --preset web >/dev/null
timeout 900 cmake --build --preset web --target replay >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A player on level 2 with a saved army (past the first level's tutorials): the road through
# input only (a steer drag, taps), the battle and the end-of-level popup.
mkdir -p "$work/data"
cat > "$work/data/store.json" <<'STORE'
{"CDPR/CCPA":1,"IsCalifornia":0,"GameSave":"{\"isNew\":false,\"level\":2,\"allLevelWin\":2,\"newestMeleeId\":3,\"newestRangeId\":3,\"soldiersSaveMatrix\":[{\"x\":0,\"y\":2,\"type\":0,\"level\":3},{\"x\":1,\"y\":2,\"type\":0,\"level\":3},{\"x\":2,\"y\":2,\"type\":1,\"level\":3}]}"}
STORE
cat > "$work/level.txt" <<'SCRIPT'
until scene=Main 10
wait 1
tap Btn_Start
steer -250
until state=ArenaMode 30
wait 1
tap Btn_Fight
until popup=PopupEndLevel 60
wait 2
quit
SCRIPT
recorded="$(timeout 300 "$bin" --headless --data "$work/data" --seed 3 --clock 2026-12-23T10:00:00 \
  --settings tests/scenarios/offline_settings.json --record "$work/level.replay" --script "$work/level.txt" | tail -n 1)"
native="$(timeout 300 "$bin" --replay "$work/level.replay")"
web="$(timeout 300 node --no-experimental-fetch build/web/replay.js "$work/level.replay" "$root/content")"
echo "recorded: $recorded"
echo "native:   $native"
echo "web:      $web"
case "$recorded" in "replay: "*" frames, state hash "*) ;; *) echo "FAIL the recording printed no hash"; exit 1 ;; esac
if [ "$recorded" != "$native" ] || [ "$native" != "$web" ]; then
  echo "FAIL the replays end in different states"
  exit 1
fi
