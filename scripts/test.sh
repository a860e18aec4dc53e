#!/usr/bin/env bash
# Installs what building, running and testing need, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test (arguments go to ctest) and the fuzz corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" packages.txt packages-test.txt
"$root/scripts/build.sh" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DKOLBRANE7_SANITIZE=ON -DKOLBRANE7_BENCHMARKS=OFF
cd "$root/build/sanitize"
ctest --output-on-failure --parallel "$(nproc)" "$@"
"$root/scripts/fuzz-corpus.sh"
