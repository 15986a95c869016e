#!/usr/bin/env bash
# Builds the benchmarks (optimised) and prints every figure with its target beside it.
# Runs on one core so that figures from machines with more cores compare.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null
exec taskset -c 0 build/bench/bench/chartrec_bench "$@"
