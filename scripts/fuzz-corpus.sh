#!/usr/bin/env bash
# Builds the fuzz targets and the command-line program with clang (AddressSanitizer, UBSan and
# float-cast-overflow, which GCC's builds check less of), runs the header target once over every
# wave file of the bad-input corpus and the marks target over every marks file, then each target
# for a short, seeded (so repeatable) run of mutations from those files, then the corpus through
# that program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
[[ -f "$build/CMakeCache.txt" ]] ||
  CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_FLAGS=-O1 \
    -DKOLBRANE7_FUZZ=ON -DKOLBRANE7_GUI=OFF > /dev/null
cmake --build "$build" --target parse_wave_header_fuzz parse_marks_fuzz kolbrane7-cli
corpus="$root/tests/corpus"
marks=("$corpus"/*.txt "$corpus"/*.lab "$corpus"/*.cue)
"$build/fuzz/parse_wave_header_fuzz" "$corpus"/*.wav
"$build/fuzz/parse_marks_fuzz" "${marks[@]}"

# The mutation runs grow copies of the corpus, never the corpus itself.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/waves" "$work/marks"
cp "$corpus"/*.wav "$work/waves"
cp "${marks[@]}" "$work/marks"
# A failing input is kept in the build directory, whatever the working directory.
mutations=(-seed=1 -runs=30000 -print_final_stats=0 "-artifact_prefix=$build/")
"$build/fuzz/parse_wave_header_fuzz" "${mutations[@]}" -max_len=65536 "$work/waves" 2> "$work/waves.log" ||
  { cat "$work/waves.log"; exit 1; }
"$build/fuzz/parse_marks_fuzz" "${mutations[@]}" -max_len=4096 "$work/marks" 2> "$work/marks.log" ||
  { cat "$work/marks.log"; exit 1; }
"$corpus/run.sh" "$build/app/kolbrane7-cli"
