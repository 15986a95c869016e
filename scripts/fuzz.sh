#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly on a copy of its starting corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in command_line launcher_options raw_source audio_file page_options sample_log; do
    mkdir -p "$work/$target"
    cp tests/fuzz/corpus/"$target"/* "$work/$target"/
    echo "fuzzing $target for ${seconds}s"
    # A crash leaves its input in the work folder and fails the run; add it to the corpus and
    # turn it into a regression test.
    (cd "$work" && "$OLDPWD/build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work/$target" 2>"$work/$target.log") ||
        { tail -40 "$work/$target.log"; exit 1; }
    grep -E "^#[0-9]+.*(DONE|pulse)" "$work/$target.log" | tail -1 || true
done
echo "fuzzing: no crashes"
