#!/usr/bin/env bash
# Installs what building and running need, builds the two programs (no tests, no benchmarks) in
# build/release/app/ and starts the window; arguments go to it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" packages.txt
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKOLBRANE7_TESTS=OFF -DKOLBRANE7_DEBUG_INFO=OFF \
  -- kolbrane7 kolbrane7-cli
exec "$root/build/release/app/kolbrane7" "$@"
