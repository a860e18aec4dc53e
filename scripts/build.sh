#!/usr/bin/env bash
# build.sh DIR [CMAKE_ARGS...] [-- TARGET...]: configures DIR once (with ccache when it is
# installed), then builds the targets (all of them when none is named).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
arguments=()
while [[ $# -gt 0 && $1 != -- ]]; do arguments+=("$1"); shift; done
[[ $# -gt 0 ]] && shift
targets=("$@")
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
  if command -v ccache > /dev/null; then
    arguments+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$dir" -G Ninja "${arguments[@]}"
fi
cmake --build "$dir" ${targets[@]:+--target "${targets[@]}"}
