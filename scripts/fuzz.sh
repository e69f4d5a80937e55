#!/usr/bin/env bash
# Builds a fuzz target with Clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, then fuzzes it for SECONDS (default
# 300) from its checked-in corpus, with its dictionary when it has one. New inputs
# collect in build-fuzz/<name>-corpus; a finding stops the run and leaves its input
# as crash-*. NAME is updatereply (the default), commandline, ...
#   scripts/fuzz.sh [NAME [SECONDS]]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:-updatereply}
seconds=${2:-300}
build=$root/build-fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DBW_FUZZ=ON \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --target "fuzz_$name" -j2

dictionary=()
[ -f "$root/tests/fuzz/$name.dict" ] && dictionary=(-dict="$root/tests/fuzz/$name.dict")
mkdir -p "$build/$name-corpus"
cd "$build"
exec "tests/fuzz_$name" "${dictionary[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  "$name-corpus" "$root/tests/fuzz/$name-corpus"
