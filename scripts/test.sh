#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DKOLBRANE7_SANITIZE=ON -DKOLBRANE7_BENCHMARKS=OFF
cd "$root/build/sanitize"
ctest --output-on-failure --parallel "$(nproc)" "$@"
"$root/scripts/fuzz-corpus.sh"
