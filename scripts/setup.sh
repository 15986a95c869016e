#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing.
# Usage: scripts/setup.sh [build|web|test]
#   build  the desktop programs, their man pages and icons, and their Debian package
#   web    also the web page (emscripten, node, and its MQTT client from npm)
#   test   everything the tests use: the above, the test tools, Chromium and Firefox ESR, and the
#          page tests' npm packages (into tests/web/node_modules)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-build}

build_packages=(cmake g++ make pkg-config python3 libgtest-dev libbenchmark-dev libpng-dev libcli11-dev
                libsdl2-dev libsndfile1-dev libchafa-dev libcairo2-dev libmseed-dev fonts-dejavu-core
                help2man librsvg2-bin dpkg-dev file libmosquitto-dev nlohmann-json3-dev time)
web_packages=(emscripten googletest)
test_packages=(xvfb xdotool imagemagick pulseaudio pulseaudio-utils clang
               libclang-rt-dev python3-pyte chromium firefox-esr poppler-utils libxml2-utils tzdata
               desktop-file-utils systemd bash-completion zsh man-db bsdextrautils mosquitto
               openssl mseed2sac faketime)

wanted=("${build_packages[@]}")
if [ "$mode" = web ] || [ "$mode" = test ]; then wanted+=("${web_packages[@]}"); fi
if [ "$mode" = test ]; then wanted+=("${test_packages[@]}"); fi
# Node and npm as Debian has them, unless the machine has its own.
if [ "$mode" != build ] && ! command -v node >/dev/null; then wanted+=(nodejs); fi
if [ "$mode" != build ] && ! command -v npm >/dev/null; then wanted+=(npm); fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The page tests drive Chromium and Firefox with puppeteer-core, kept in the project (never a
# browser of its own: it uses the system's); the page itself takes its MQTT client from there.
if [ "$mode" != build ] && { [ ! -d tests/web/node_modules/puppeteer-core ] ||
    [ ! -f tests/web/node_modules/mqtt/dist/mqtt.min.js ]; }; then
    echo "Installing the page tests' npm packages into tests/web/node_modules" >&2
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
