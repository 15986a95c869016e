#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing.
# Usage: scripts/setup.sh [build|test]
set -euo pipefail

build_packages=(cmake g++ make pkg-config python3 libgtest-dev libbenchmark-dev libpng-dev libcli11-dev
                libsdl2-dev libsndfile1-dev libcairo2-dev fonts-dejavu-core)
test_packages=(xvfb xdotool imagemagick pulseaudio pulseaudio-utils clang
               libclang-rt-dev poppler-utils libxml2-utils)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then wanted+=("${test_packages[@]}"); fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
