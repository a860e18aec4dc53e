#!/usr/bin/env bash
# Redraws the README's pictures of the window (docs/window.png, silence.png, split.png) offscreen
# with the release tree's window_start_bench, then shrinks them with optipng when it is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release
"$root/build/release/bench/window_start_bench" "$root/docs"
pictures=("$root"/docs/{window,silence,split}.png)
if command -v optipng > /dev/null; then
  optipng -quiet -strip all -o5 "${pictures[@]}"
else
  echo "optipng is not installed (apt-get install optipng): the pictures stay as drawn" >&2
fi
ls -l "${pictures[@]}"
