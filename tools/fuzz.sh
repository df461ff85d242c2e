#!/usr/bin/env bash
# fuzz.sh: searches with one of the project's libFuzzer targets for a given time.
#   tools/fuzz.sh NAME SECONDS [libFuzzer options...]
# NAME is a target tests/<module>/NAME_fuzz.cpp (for example profile). The target is built with
# clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/; the search
# starts from the committed seed corpus tests/<module>/corpus/NAME/ and keeps what it finds in
# build-fuzz/corpus/NAME/ (new inputs) and build-fuzz/findings/NAME/ (crashes, leaks, timeouts).
# A finding worth keeping as a regression input belongs in the seed corpus once it is fixed.
set -euo pipefail
usage() { echo "usage: $0 NAME SECONDS [libFuzzer options...]" >&2; exit 2; }
[ $# -ge 2 ] || usage
name=$1 seconds=$2; shift 2
[[ $seconds =~ ^[0-9]+$ ]] || usage
root=$(cd "$(dirname "$0")/.." && pwd)
src=$(ls "$root"/tests/*/"${name}_fuzz.cpp" 2>/dev/null | head -1) || true
[ -n "$src" ] || { echo "no fuzz target tests/*/${name}_fuzz.cpp" >&2; exit 2; }
module_dir=$(dirname "$src")
build=$root/build-fuzz

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DGORBULIN_VARIANT=fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DGORBULIN_BENCH=OFF \
        -DGORBULIN_SIDE_BUILDS=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$name" --parallel 2

corpus=$build/corpus/$name findings=$build/findings/$name
mkdir -p "$corpus" "$findings"
args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
[ -f "$module_dir/$name.dict" ] && args+=(-dict="$module_dir/$name.dict")
export ALSOFT_DRIVERS=null
exec "$build/tests/fuzz_$name" "${args[@]}" "$@" "$corpus" "$module_dir/corpus/$name"
