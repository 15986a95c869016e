#!/usr/bin/env bash
# Builds the web page and serves it on this machine; open the address it prints.
# Usage: scripts/web.sh [PORT]      serve build/web on PORT (default 8000) until Ctrl-C
#        scripts/web.sh measure [unpaced|paced] [chromium|firefox]
#                                   unpaced: the rate, for ten seconds, against varn's (the
#                                   release build's) on the same machine; paced: the processor
#                                   time the page takes at 200 samples a second, over a minute; in
#                                   headless Chromium (the default) or Firefox ESR
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = measure ]; then scripts/setup.sh test; else scripts/setup.sh web; fi
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)" --target chartrec_page >/dev/null
if [ "${1:-}" = measure ]; then
    if [ "${2:-unpaced}" = unpaced ]; then
        cmake --preset release >/dev/null
        cmake --build --preset release -j"$(nproc)" --target varn chartrec chartrec-headless >/dev/null
        export CHARTREC_VARN=$PWD/build/release/varn
    fi
    CHARTREC_BROWSER=${3:-chromium} exec node tests/web/measure.mjs "$PWD/build/web" "${2:-unpaced}"
fi
port=${1:-8000}
echo "chartrec: http://127.0.0.1:$port/ (add options: ?input=sine:1&rate=200; Ctrl-C ends)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
