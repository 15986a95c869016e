#!/usr/bin/env bash
# Installs what the build needs, builds the release, and makes its Debian package:
# build/release/chartrec_VERSION_ARCH.deb.
# Usage: scripts/package.sh [--with-web]   (--with-web: the web page goes into the package too)
set -euo pipefail
cd "$(dirname "$0")/.."
page_build=()
case "${1:-}" in
"") scripts/setup.sh build ;;
--with-web)
    scripts/setup.sh web
    cmake --preset web >/dev/null
    cmake --build --preset web -j"$(nproc)" >/dev/null
    page_build=(-DCHARTREC_PAGE_BUILD="$PWD/build/web")
    ;;
*) echo "usage: scripts/package.sh [--with-web]" >&2; exit 2 ;;
esac
# The page is packaged only when asked for, whatever an earlier run left in the cache.
cmake --preset release -DCHARTREC_PAGE_BUILD="" "${page_build[@]}" >/dev/null
cmake --build --preset release -j"$(nproc)" --target package
ls build/release/chartrec_*.deb
