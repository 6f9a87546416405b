#!/usr/bin/env bash
# Instructions per frame of the challenge's busiest frame and of the same
# field under a meteor rain, counted by callgrind inside bench::MeasuredFrame
# only (the frames switch collection on and off themselves, so the counting
# lives in frame_instructions.sh). Needs valgrind and the release build:
#   cmake --preset release && cmake --build --preset release --target challenge_bench
#   tools/challenge_instructions.sh [build/release/challenge_bench]
set -euo pipefail
exec "$(dirname "$0")/frame_instructions.sh" "${1:-build/release/challenge_bench}" BM_ChallengeFrame80 \
  BM_ChallengeFrame80Meteors
