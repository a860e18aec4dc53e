#!/usr/bin/env bash
# pictures.sh [--language ja|en]: redraws the pictures of the window in docs/ (window.png,
# silence.png, split.png; in docs/en/ for English) offscreen with the release tree's
# window_start_bench, under a locale of that language (Japanese, the designed window, unless
# told), then shrinks them with optipng when it is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
language=ja
case ${1:-} in
  --language) language=${2:?--language needs ja or en} ;;
  --language=*) language=${1#--language=} ;;
  "") ;;
  *) echo "usage: pictures.sh [--language ja|en]" >&2; exit 2 ;;
esac
case $language in
  ja) out=$root/docs locale=ja_JP.UTF-8 ;;
  en) out=$root/docs/en locale=en_US.UTF-8 ;;
  *) echo "pictures.sh: --language ja or en, not '$language'" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh" packages.txt packages-test.txt
# The benchmarks live in the release tree, which run.sh may have configured without them.
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -- kolbrane7
cmake -S "$root" -B "$root/build/release" -DKOLBRANE7_TESTS=ON -DKOLBRANE7_BENCHMARKS=ON > /dev/null
cmake --build "$root/build/release" --target window_start_bench
mkdir -p "$out"
LANG=$locale LANGUAGE=$language "$root/build/release/bench/window_start_bench" "$out"
pictures=("$out"/{window,silence,split}.png)
if command -v optipng > /dev/null; then
  optipng -quiet -strip all -o5 "${pictures[@]}"
else
  echo "optipng is not installed (apt-get install optipng): the pictures stay as drawn" >&2
fi
ls -l "${pictures[@]}"
