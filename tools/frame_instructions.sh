#!/usr/bin/env bash
# Instructions per frame of the worst normal-level frames, counted by
# callgrind inside bench::MeasuredFrame only (set-up and teardown are not
# counted). Needs valgrind and the release build:
#   cmake --preset release && cmake --build --preset release --target frame_cost_bench
#   tools/frame_instructions.sh [build/release/frame_cost_bench]
set -euo pipefail
bin="${1:-build/release/frame_cost_bench}"
frames=240  # the fixed stretch of bench/frame_cost_bench.cpp
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for bm in BM_CrowdRun300 BM_Battle15v40; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$bm.out" \
    --toggle-collect='cf::bench::MeasuredFrame*' "$bin" --benchmark_filter="^$bm/" >/dev/null 2>"$out/$bm.log"
  total="$(sed -n 's/^summary: *//p' "$out/$bm.out" | awk '{print $1}')"
  awk -v n="$bm" -v t="$total" -v f="$frames" 'BEGIN { printf "%-16s %6.3f M instructions a frame (%d frames)\n", n, t / f / 1e6, f }'
done
