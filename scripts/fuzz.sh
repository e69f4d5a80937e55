#!/usr/bin/env bash
# Builds the update reply's fuzz target with Clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, then fuzzes it for SECONDS (default
# 300) from the checked-in corpus with the grammar's dictionary. New inputs collect
# in build-fuzz/corpus; a finding stops the run and leaves its input as crash-*.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
build=$root/build-fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DBW_FUZZ=ON \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_updatereply -j2

mkdir -p "$build/corpus"
cd "$build"
exec tests/fuzz_updatereply -dict="$root/tests/fuzz/updatereply.dict" -max_total_time="$seconds" \
  -print_final_stats=1 corpus "$root/tests/fuzz/corpus"
