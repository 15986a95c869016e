#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the suite with warnings as errors,
# the Debian package as the README makes it, the web page's build with the module's tests under
# node and the page in headless Chromium and Firefox, the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets briefly on their starting corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

echo "== tests"
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

echo "== the Debian package, made as the README says, installed and removed"
scripts/package.sh
CHARTREC_PACKAGE="$(ls "$PWD"/build/release/chartrec_*.deb)" ctest --preset ci -R '^Install\.package$'

echo "== the web page"
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
ctest --preset web -j"$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
# System libraries (X11, SDL, PulseAudio) keep memory until exit; that is not ours to report.
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --preset sanitize -j"$jobs"

echo "== fuzzing"
scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
