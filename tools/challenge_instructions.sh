#!/usr/bin/env bash
# Instructions per frame of the challenge's busiest frame, counted by
# callgrind inside bench::MeasuredFrame only. Needs valgrind and the release build:
#   cmake --preset release && cmake --build --preset release --target challenge_bench
#   tools/challenge_instructions.sh [build/release/challenge_bench]
set -euo pipefail
bin="${1:-build/release/challenge_bench}"
frames=240  # the fixed stretch of bench/challenge_bench.cpp
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/c.out" \
  --toggle-collect='cf::bench::MeasuredFrame*' "$bin" --benchmark_filter="^BM_ChallengeFrame80/" >/dev/null 2>"$out/c.log"
total="$(sed -n 's/^summary: *//p' "$out/c.out" | awk '{print $1}')"
awk -v t="$total" -v f="$frames" 'BEGIN { printf "BM_ChallengeFrame80 %6.3f M instructions a frame (%d frames)\n", t / f / 1e6, f }'
