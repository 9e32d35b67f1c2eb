#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-sanitize (or $SANITIZE_BUILD_DIR) and runs the whole test suite there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${SANITIZE_BUILD_DIR:-build-sanitize}
BUILD_DIR=$build_dir scripts/build.sh -DVUTRA_SANITIZE=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
