#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time:
#   scripts/fuzz.sh [SECONDS]          (default 60 per target)
# New inputs go to $FUZZ_BUILD_DIR/corpus (default build-fuzz/); the committed seeds in
# fuzz/corpus/ are only read. An input that breaks a promise is kept in
# $FUZZ_BUILD_DIR/artifacts/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}

cmake -S fuzz -B "$build_dir" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

mkdir -p "$build_dir/artifacts"
status=0
for target in recognise rewrite delete definitiontext judge; do
    corpus=$build_dir/corpus/$target
    mkdir -p "$corpus"
    echo "fuzz_$target: ${seconds}s"
    # Leaks would be Qt's; everything else a sanitizer finds ends the run.
    if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build_dir/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build_dir/artifacts/$target-" \
        "$corpus" "fuzz/corpus/$target" 2>"$build_dir/fuzz_$target.log"; then
        tail -n 40 "$build_dir/fuzz_$target.log"
        echo "fuzz_$target: FAILED (input kept in $build_dir/artifacts/)"
        status=1
    else
        grep -E '^stat::number_of_executed_units|^Done' "$build_dir/fuzz_$target.log" || true
    fi
done
exit $status
