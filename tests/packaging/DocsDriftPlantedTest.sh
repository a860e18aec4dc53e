#!/usr/bin/env bash
# DocsDriftPlantedTest.sh SOURCE_DIR CLI: DocsDriftTest.sh fails on each drift planted in a copy
# of the packaging files: an option left out of the completion, of a manual page's SYNOPSIS,
# and one the manual page names that the program does not have.
set -euo pipefail
source_dir=$1
cli=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
check=$source_dir/tests/packaging/DocsDriftTest.sh

plant() {  # plant NAME FILE SED_SCRIPT: the check must fail on FILE edited by SED_SCRIPT
  local name=$1 file=$2 script=$3
  rm -rf "$scratch/tree" && mkdir -p "$scratch/tree" && cp -r "$source_dir/packaging" "$scratch/tree/"
  sed -i "$script" "$scratch/tree/packaging/$file"
  cmp -s "$source_dir/packaging/$file" "$scratch/tree/packaging/$file" && { echo "FAIL: $name planted nothing" >&2; exit 1; }
  if "$check" "$scratch/tree" "$cli" >"$scratch/out" 2>&1; then
    echo "FAIL: $name passed the check" >&2
    exit 1
  fi
  grep -q '^FAIL: ' "$scratch/out" || { cat "$scratch/out"; echo "FAIL: $name failed without naming the drift" >&2; exit 1; }
}

plant "--tracks left out of the completion" kolbrane7-cli.bash 's/ --tracks / /'
plant "--json left out of the SYNOPSIS" kolbrane7-cli.1 '/^\.RB \[ \\-\\-json \]$/d'
plant "an option the program lacks in the manual page" kolbrane7-cli.1 's/^Writes the sample data only, with no header\.$/& See \\-\\-bogus./'
echo "every planted drift fails the check"
