#!/usr/bin/env bash
# Plays one driver script against a fresh headless app with its own empty
# data folder. A script may pin its own options on a first line
# "#! --seed 7 --clock 2026-12-23T10:00:00". Outside services stay on this
# machine: the geolocation lookup goes to a closed loopback port (so it fails
# at once and the consent panel is the European one) and the remote switches
# come from the shipped offline file; a script's own --settings wins.
#
# Every script has NAME.expected beside it and must print exactly that: the
# run's standard output is compared with it and any difference (or a missing
# expected file) fails the run. Headless runs hand HTTP answers over by frame
# count, so the lines do not race the loopback lookup.
set -euo pipefail
bin="$1"; script="$2"
data="$(mktemp -d)"
work="$(mktemp -d)"
trap 'rm -rf "$data" "$work"' EXIT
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
expected="${script%.txt}.expected"
if [[ "${CF_RECORD_EXPECTED:-}" == 1 ]]; then
  # CF_RECORD_EXPECTED=1 writes the run's output as the expected file (review the diff before committing).
  "$bin" --headless --data "$data" --seed 1 --clock 2026-12-23T10:00:00 --settings "$offline" "${opts[@]}" \
    --script "$script" > "$expected"
  exit 0
fi
if [[ ! -f "$expected" ]]; then
  # A script whose print lines check nothing is not a test: record its output as NAME.expected.
  echo "run-scenario: $script has no ${expected##*/} beside it" >&2
  exit 1
fi
actual="$work/stdout.txt"
status=0
"$bin" --headless --data "$data" --seed 1 --clock 2026-12-23T10:00:00 --settings "$offline" "${opts[@]}" \
  --script "$script" > "$actual" || status=$?
cat "$actual"
[[ $status -eq 0 ]] || exit $status
if ! diff -u --label "$expected" --label "output of $script" "$expected" "$actual" >&2; then
  echo "run-scenario: the output of $script differs from $expected" >&2
  exit 1
fi
