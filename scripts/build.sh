#!/usr/bin/env bash
# build.sh DIR [CMAKE_ARGS...]: configures DIR once, then builds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
[[ -f "$dir/CMakeCache.txt" ]] || cmake -S "$root" -B "$dir" -G Ninja "$@"
cmake --build "$dir"
