#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks (Release) into ./build-bench (or
# $BUILD_DIR) and runs them all, headless, printing one Markdown table. Each row sets
# a figure against its limit measured in the same run; see "Benchmarks" in README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
build_dir=${BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVUTRA_BUILD_TESTS=OFF \
    -DVUTRA_BUILD_BENCHMARKS=ON >&2
cmake --build "$build_dir" --parallel "$(nproc)" >&2

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
echo "| Benchmark | Figure | Measured | Limit | Ratio | Target | Met |"
echo "|---|---|---:|---:|---:|---:|---|"
for benchmark in startup largesession sorting saving memory window; do
    "$build_dir/bench/bench_$benchmark"
done
