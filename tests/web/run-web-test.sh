#!/usr/bin/env bash
# The web check: builds the web preset, installs playwright-core (npm) on a
# fresh machine, serves build/web on a free loopback port with our server,
# reports the gzip size of everything the page loads, and drives the page in
# headless Chromium. Bounded: every step has a timeout.
set -euo pipefail
server="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
export NODE_PATH=/usr/share/nodejs
timeout 600 cmake --preset web >/dev/null
timeout 600 cmake --build --preset web

total=0
for f in index.html game.js game.wasm game.data manifest.webmanifest icon.svg; do
  n=$(gzip -9 -c "build/web/$f" | wc -c)
  total=$((total + n))
done
echo "gzip size of the page: $total bytes (budget 1048576)"
if [ "$total" -gt 1048576 ]; then
  echo "FAIL the page is over its 1.0 MB gzip budget"
  exit 1
fi

cd tests/web
if [ ! -d node_modules/playwright-core ]; then
  timeout 300 npm ci --no-audit --no-fund
fi

log="$(mktemp)"
"$server" "$root/build/web" --port 0 >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
url=""
for _ in $(seq 1 100); do
  url="$(grep -o 'http://[^ ]*' "$log" || true)"
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$log"; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "the server did not start"; cat "$log"; exit 1; }
timeout 300 node web_test.mjs "$url"
