#!/usr/bin/env bash
# Installs what is missing, builds, and runs the recorder through its launcher.
# Usage: scripts/run.sh [varn options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
exec build/release/varn "$@"
