#!/usr/bin/env bash
# WithoutDisplay.sh KOLBRANE7 VERSION: the window program answers --version and --help with no
# display at all (no X, no Wayland, no platform named), exit status 0 and nothing on stderr.
set -euo pipefail
program=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$scratch/out" 2>"$scratch/err" ||
    fail "kolbrane7 $* exited with $?: $(cat "$scratch/err")"
  [[ ! -s $scratch/err ]] || fail "kolbrane7 $* wrote to stderr: $(cat "$scratch/err")"
}

for words in "--version" "-v" "-platform xcb --version"; do
  # shellcheck disable=SC2086  # the words are split on purpose
  run $words
  [[ $(cat "$scratch/out") == "kolbrane7 $version" ]] || fail "kolbrane7 $words printed: $(cat "$scratch/out")"
done

for words in "--help" "-h" "--help-all"; do
  # shellcheck disable=SC2086
  run $words
  grep -q "^Usage: kolbrane7 \[options\] \[FILE\]$" "$scratch/out" || fail "kolbrane7 $words: no usage line"
  grep -q -- "--extended" "$scratch/out" || fail "kolbrane7 $words does not name --extended"
done
echo "--version and --help answered without a display"
