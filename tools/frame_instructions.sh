#!/usr/bin/env bash
# Instructions of the worst normal-level frames, counted by callgrind inside
# bench::MeasuredFrame / MeasuredAppFrame only (they switch collection on
# and off and dump after each frame, so set-up and teardown are not counted
# and every frame has its own count): prints the mean and the worst frame of
# each scene (budget <= 1.0 M instructions for the worst).
# Needs valgrind and the release build:
#   cmake --preset release && cmake --build --preset release --target frame_cost_bench
#   tools/frame_instructions.sh [build/release/frame_cost_bench] [BENCHMARK ...]
set -euo pipefail
bin="${1:-build/release/frame_cost_bench}"
shift || true
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(BM_CrowdRun300 BM_GateBurst500 BM_Battle15v40)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for bm in "${scenes[@]}"; do
  mkdir -p "$out/$bm"
  valgrind --tool=callgrind --callgrind-out-file="$out/$bm/cg.out" --dump-instr=no \
    --collect-atstart=no \
    "$bin" --benchmark_filter="^$bm/" >/dev/null 2>"$out/$bm.log"
  # One dump per measured frame; its "totals:" line is that frame's count.
  for f in "$out/$bm"/cg.out.*; do
    sed -n 's/^totals: *//p' "$f" | awk '{print $1}'
  done | awk -v n="$bm" '$1 > 0 { s += $1; c++; if ($1 > m) m = $1 }
    END { if (c) printf "%-18s mean %6.3f M  worst %6.3f M instructions a frame (%d frames)\n", n, s / c / 1e6, m / 1e6, c }'
done
