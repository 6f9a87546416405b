#!/usr/bin/env bash
# Plays one driver script against a fresh headless app with its own empty
# data folder. A script may pin its own options on a first line
# "#! --seed 7 --clock 2026-12-23T10:00:00". Outside services stay on this
# machine: the geolocation lookup goes to a closed loopback port (so it fails
# at once and the consent panel is the European one) and the remote switches
# come from the shipped offline file; a script's own --settings wins.
set -euo pipefail
bin="$1"; script="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
opts=()
first="$(head -n 1 "$script")"
if [[ "$first" == "#!"* ]]; then
  read -r -a opts <<< "${first#\#!}"
fi
# An offscreen GL context leaves Mesa's dynamic TLS behind, which can crash
# LeakSanitizer's tracer at exit; such runs keep ASan's other checks.
for o in "${opts[@]}"; do
  [ "$o" = "--offscreen" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
done
offline="$(dirname "$script")/offline_settings.json"
# A script with settings of its own keeps them beside it: NAME.settings.json.
[ -f "${script%.txt}.settings.json" ] && offline="${script%.txt}.settings.json"
exec "$bin" --headless --data "$data" --seed 1 --clock 2026-12-23T10:00:00 --settings "$offline" "${opts[@]}" \
  --script "$script"
