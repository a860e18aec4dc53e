#!/usr/bin/env bash
# Builds the fuzz target and the command-line program with clang (AddressSanitizer, UBSan and
# float-cast-overflow, which GCC's builds check less of), runs the fuzz target once over every
# wave file of the bad-input corpus, then the corpus through that program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
[[ -f "$build/CMakeCache.txt" ]] ||
  CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_FLAGS=-O1 \
    -DKOLBRANE7_FUZZ=ON -DKOLBRANE7_GUI=OFF > /dev/null
cmake --build "$build" --target parse_wave_header_fuzz kolbrane7-cli
"$build/fuzz/parse_wave_header_fuzz" "$root"/tests/corpus/*.wav
"$root/tests/corpus/run.sh" "$build/app/kolbrane7-cli"
