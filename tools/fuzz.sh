#!/usr/bin/env bash
# Builds one libFuzzer target with clang (address + undefined-behaviour
# sanitizers) in its own build folder and runs it for a fixed number of
# inputs from its seed corpus. Used by ctest (label `fuzz`).
#   tools/fuzz.sh CLANGXX NAME SOURCE_DIR BUILD_DIR RUNS
# The target is fuzz/NAME_fuzz.cpp; the game sources it needs are listed in
# fuzz/NAME_fuzz.sources; seeds are in fuzz/corpus/NAME/.
set -euo pipefail
cxx="$1"; name="$2"; src="$3"; out="$4"; runs="$5"
mkdir -p "$out"
sources=("$src/fuzz/${name}_fuzz.cpp")
while read -r f; do
  [ -n "$f" ] && sources+=("$src/$f")
done < "$src/fuzz/${name}_fuzz.sources"
bin="$out/${name}_fuzz"
# Rebuild only when a source or header changed since the last build.
if [ ! -x "$bin" ] || [ -n "$(find "$src/src" "$src/fuzz" -newer "$bin" -name '*.[ch]*' -print -quit)" ]; then
  "$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I "$src/src" -DCF_CONTENT_DIR="\"$src/content\"" "${sources[@]}" -o "$bin"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$src/fuzz/corpus/$name/"* "$work/"
"$bin" -runs="$runs" -max_total_time=50 -max_len=8192 -print_final_stats=1 "$work"
