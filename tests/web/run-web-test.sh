#!/usr/bin/env bash
# The web check: builds the web preset, installs playwright-core (npm) on a
# fresh machine, serves a copy of the page (the app test writes a new build
# into it) on a free loopback port with our server, checks the bytes the
# page transfers as the server sends them (compressed) against the page's
# budget, and drives the page in headless Chromium: the page test, then the
# phone-app test. Bounded: every step has a timeout.
set -euo pipefail
server="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
export NODE_PATH=/usr/share/nodejs
timeout 600 cmake --preset web >/dev/null
timeout 600 cmake --build --preset web

page="$(mktemp -d)"
# The page's files: what its service worker keeps, the worker and its
# version, and the install-time icons the browser fetches by itself.
files=$(sed -n 's/^const FILES = \[\(.*\)\];$/\1/p' build/web/sw.js | tr -d '",')
install=$(cd build/web && ls ./*-512.png | sed 's|^\./||')
for f in $files sw.js build-version.txt $install; do cp "build/web/$f" "$page/"; done

cd tests/web
if [ ! -d node_modules/playwright-core ]; then
  timeout 300 npm ci --no-audit --no-fund
fi

log="$(mktemp)"
"$server" "$page" --port 0 >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"; rm -rf "$page"' EXIT
url=""
for _ in $(seq 1 600); do
  url="$(grep -o 'http://[^ ]*' "$log" || true)"
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$log"; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "the server did not start"; cat "$log"; exit 1; }

# A request that comes while the server is still compressing waits for that
# compression and gets the same brotli bytes as one after it; then the server
# says it is ready (what tools/budgets.sh waits for before timing the page).
early="$(mktemp)"
late="$(mktemp)"
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log" "$early" "$late"; rm -rf "$page"' EXIT
enc=$(curl -s -H 'Accept-Encoding: br' -o "$early" -w '%header{content-encoding}' "${url}game.wasm")
for _ in $(seq 1 1200); do
  grep -q ready "$log" && break
  sleep 0.1
done
grep -q ready "$log" || { echo "FAIL the server never said its files were compressed"; cat "$log"; exit 1; }
curl -s -H 'Accept-Encoding: br' -o "$late" "${url}game.wasm"
if [ "$enc" != br ] || ! cmp -s "$early" "$late"; then
  echo "FAIL game.wasm asked for during compression came as '$enc', $(wc -c <"$early") bytes against $(wc -c <"$late") after"
  exit 1
fi

# Everything a start of the page loads (the offline copy and its worker), as a
# browser accepting brotli and gzip gets it.
total=0
for f in $files sw.js; do
  n=$(curl -s -H 'Accept-Encoding: br, gzip' -o /dev/null -w '%{size_download}' "$url$f")
  total=$((total + n))
done
extra=0
for f in $install; do
  n=$(curl -s -H 'Accept-Encoding: br, gzip' -o /dev/null -w '%{size_download}' "$url$f")
  extra=$((extra + n))
done
echo "bytes a start transfers: $total (budget 800000); the install prompt's 512 px icons add $extra"
if [ "$total" -gt 800000 ]; then
  echo "FAIL the page is over its 0.8 MB budget"
  exit 1
fi
timeout 300 node web_test.mjs "$url"
timeout 300 node app_test.mjs "$url" "$page" "$root"
