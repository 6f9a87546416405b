#!/usr/bin/env bash
# ./play on a copy of itself with a cmake that only writes down how it was
# called: without a display it stops before any build; with one it builds
# only the game, with CF_JOBS jobs.
set -euo pipefail
repo="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/tools" "$work/bin"
cp "$repo/play" "$work/tree/"
cp "$repo/tools/packages.sh" "$work/tree/tools/"
cat > "$work/bin/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >> "$work/calls"
STUB
chmod +x "$work/bin/cmake"
fail() { echo "FAIL: $*" >&2; exit 1; }

set +e
out="$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$work/tree/play" 2>&1)"
rc=$?
set -e
[ "$rc" = 2 ] || fail "no display: exit $rc, want 2 ($out)"
echo "$out" | grep -q "./play --web" || fail "no display: no pointer to ./play --web: $out"
[ ! -e "$work/calls" ] || fail "no display: cmake ran: $(cat "$work/calls")"

set +e
DISPLAY=:cf-test CF_JOBS=3 PATH="$work/bin:$PATH" "$work/tree/play" >/dev/null 2>&1
set -e
grep -qx "cmake --build --preset release -j 3 --target crowdforge" "$work/calls" ||
  fail "with a display: $(cat "$work/calls")"
[ "$(grep -c -- '--build' "$work/calls")" = 1 ] || fail "more than the game built: $(cat "$work/calls")"

# Headless runs need no display.
rm -f "$work/calls"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$work/tree/play" --headless --script - </dev/null >/dev/null 2>&1
set -e
grep -q -- "--target crowdforge" "$work/calls" || fail "headless: no build"
echo "ok"
