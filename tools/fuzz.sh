#!/usr/bin/env bash
# Builds one libFuzzer target with clang (address + undefined-behaviour
# sanitizers) and runs it for a fixed number of inputs from its seed corpus.
# Used by ctest (label `fuzz`).
#   tools/fuzz.sh CLANGXX NAME SOURCE_DIR BUILD_DIR RUNS
# The target is fuzz/NAME_fuzz.cpp; the game sources it links are listed in
# fuzz/NAME_fuzz.sources, one path or glob per line ("src/platform/*.cpp").
# Objects are compiled once into BUILD_DIR/obj and shared by every target
# (under a lock: ctest runs targets in parallel). Seeds are in fuzz/corpus/NAME/.
set -euo pipefail
cxx="$1"; name="$2"; src="$3"; out="$4"; runs="$5"
mkdir -p "$out/obj"
flags=(-std=c++20 -g -O1 -fno-sanitize-recover=all -I "$src/src" -DCF_CONTENT_DIR="\"$src/content\"")
cd "$src"
sources=()
while read -r pattern; do
  [ -z "$pattern" ] && continue
  for f in $pattern; do sources+=("$f"); done
done < "fuzz/${name}_fuzz.sources"

compile_one() {
  # $1 source, $2 object. Coverage instrumentation with UBSan trips clang 14 on
  # coroutine frames ("cannot represent a difference across sections"); such a
  # file is built with the sanitizers but without coverage.
  "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$1" -o "$2" 2>/dev/null ||
    "$cxx" "${flags[@]}" -fsanitize=address,undefined -c "$1" -o "$2"
}
export -f compile_one
export cxx
export flags_str="${flags[*]}"

objects=()
stale=()
newest_header="$(find src -name '*.h' -printf '%T@\n' | sort -n | tail -1)"
for f in "${sources[@]}"; do
  o="$out/obj/$(echo "$f" | tr '/' '_').o"
  objects+=("$o")
  if [ ! -f "$o" ] || [ "$f" -nt "$o" ] || [ "$(stat -c %Y "$o")" -lt "${newest_header%.*}" ]; then stale+=("$f|$o"); fi
done
(
  flock 9
  todo=()
  for pair in "${stale[@]+"${stale[@]}"}"; do
    o="${pair#*|}"; f="${pair%%|*}"
    # Another target may have built it while this one waited for the lock.
    if [ ! -f "$o" ] || [ "$f" -nt "$o" ] || [ "$(stat -c %Y "$o")" -lt "${newest_header%.*}" ]; then todo+=("$pair"); fi
  done
  if [ "${#todo[@]}" -gt 0 ]; then
    printf '%s\n' "${todo[@]}" | xargs -P4 -I{} bash -c 'p="{}"; flags=($flags_str); compile_one "${p%%|*}" "${p#*|}"'
  fi
) 9>"$out/obj.lock"

bin="$out/${name}_fuzz"
if [ ! -x "$bin" ] || [ "fuzz/${name}_fuzz.cpp" -nt "$bin" ] || [ -n "$(find "${objects[@]}" -newer "$bin" -print -quit)" ]; then
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined "fuzz/${name}_fuzz.cpp" "${objects[@]}" -o "$bin.tmp"
  mv "$bin.tmp" "$bin"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "fuzz/corpus/$name/"* "$work/"
"$bin" -runs="$runs" -max_total_time=50 -max_len=65536 -print_final_stats=1 "$work"
