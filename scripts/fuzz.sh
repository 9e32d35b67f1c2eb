#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each:
#   scripts/fuzz.sh [SECONDS]    explores for a bounded time per target (default 60)
#   scripts/fuzz.sh --fixed      a fixed number of inputs from a fixed seed, as CI runs
#                                it: the same commit gives the same inputs on any machine,
#                                so a run fails only for a fault the commit holds
# New inputs go to $FUZZ_BUILD_DIR/corpus (default build-fuzz/); the committed seeds in
# fuzz/corpus/ are only read. An input that breaks a promise is kept in
# $FUZZ_BUILD_DIR/artifacts/ and the script fails; add it to fuzz/corpus/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-60}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}

cmake -S fuzz -B "$build_dir" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

# Inputs per target in the fixed run: about 15 s each on one core. The judge starts
# real shells, so it gets fewer.
declare -A fixedRuns=([recognise]=60000 [rewrite]=30000 [delete]=60000
    [definitiontext]=100000 [judge]=400)

mkdir -p "$build_dir/artifacts"
status=0
for target in recognise rewrite delete definitiontext judge; do
    corpus=$build_dir/corpus/$target
    if [ "$mode" = --fixed ]; then
        # A fresh corpus each time: what earlier runs found would change the inputs.
        rm -rf "$corpus"
        # Nothing that varies between runs steers the inputs: Qt's hash seed, the
        # corpus read again while it runs, and the compared values that the fuzzer
        # learns from, which hold addresses that change with each start.
        export QT_HASH_SEED=0
        limits=(-seed=1 -runs="${fixedRuns[$target]}" -reload=0 -use_cmp=0)
        echo "fuzz_$target: ${fixedRuns[$target]} inputs from seed 1"
    else
        limits=(-max_total_time="$mode")
        echo "fuzz_$target: ${mode}s"
    fi
    mkdir -p "$corpus"
    # Leaks would be Qt's; everything else a sanitizer finds ends the run.
    if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build_dir/fuzz_$target" "${limits[@]}" -max_len=4096 -timeout=60 \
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
