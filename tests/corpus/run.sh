#!/usr/bin/env bash
# run.sh CLI [CASES]: runs every case of the bad-input corpus through the command-line program
# and checks its exit status and boxes, that no control byte was printed, that no sanitizer spoke, that no temporary or failed
# output was left, and that no output is larger than its inputs and a header.
# A case line: FILE <tab> COMMAND <tab> STATUS <tab> STANDARD ERROR (lines joined by " // ", "-" for none;
# the case's own directory reads RUN).
# COMMAND: info; split (a wave FILE with rows from 0 to 1000 ms and from 1000 ms to the largest
# end, or the rows of a list FILE (.txt), a label FILE (.lab) or a CUE sheet FILE (.cue) for ok.wav);
# join (FILE twice); sine (join --sine, FILE once).
set -uo pipefail
cli=$1
corpus=$(cd "$(dirname "$0")" && pwd)
cases=${2:-$corpus/cases.txt}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases_run=0
failed_cases=0
case_failed=0

fail() {
  echo "FAIL $1 $2: $3"
  failures=$((failures + 1))
  (( case_failed )) || failed_cases=$((failed_cases + 1))
  case_failed=1
}

while IFS=$'\t' read -r file command status expected; do
  [[ -z "$file" || "$file" == \#* ]] && continue
  cases_run=$((cases_run + 1))
  case_failed=0
  run="$work/run"
  rm -rf "$run" && mkdir -p "$run/out"
  marks=()
  if [[ "$file" == *.txt ]]; then
    cp "$corpus/ok.wav" "$run/source.wav"
    cp "$corpus/$file" "$run/source.wav.txt"
    input="$run/source.wav"
  elif [[ "$file" == *.lab || "$file" == *.cue ]]; then
    cp "$corpus/ok.wav" "$run/source.wav"
    cp "$corpus/$file" "$run/$file"
    input="$run/source.wav"
    [[ "$file" == *.lab ]] && marks=(--labels "$run/$file") || marks=(--cue "$run/$file")
  else
    cp "$corpus/$file" "$run/$file"
    input="$run/$file"
    printf '1 WRITE 0 1000 a\r\n2 WRITE 1000 2147483647 b\r\n' > "$input.txt"
  fi
  case "$command" in
    info) args=(info "$input") ;;
    split) args=(split "${marks[@]}" --out "$run/out" "$input") ;;
    join) args=(join "$run/out/j.wav" "$input" "$input") ;;
    sine) args=(join --sine "$run/out/j.wav" "$input") ;;
    *) fail "$file" "$command" "unknown command"; continue ;;
  esac
  timeout 60 "$cli" "${args[@]}" > "$run/stdout" 2> "$run/stderr" < /dev/null
  got=$?
  err=$(sed -e "s|$run|RUN|g" "$run/stderr" | sed -e ':a' -e 'N' -e '$!ba' -e 's|\n| // |g')
  [[ -z "$err" ]] && err=-
  if grep -qE 'Sanitizer|runtime error' "$run/stderr"; then
    fail "$file" "$command" "sanitizer report:"; cat "$run/stderr"; continue
  fi
  # Nothing the file holds reaches a terminal raw: no control byte but the line end.
  if LC_ALL=C grep -q "[$(printf '\001-\010\013-\037\177')]" "$run/stdout" "$run/stderr"; then
    fail "$file" "$command" "a control byte reached the terminal"
  fi
  [[ "$got" == "$status" ]] || fail "$file" "$command" "exit status $got, expected $status"
  [[ "$err" == "$expected" ]] || fail "$file" "$command" "standard error '$err', expected '$expected'"
  leftovers=$(find "$run" -name '.*' -print)
  [[ -z "$leftovers" ]] && [[ "$got" == 0 || "$command" == split || -z "$(ls -A "$run/out")" ]] ||
    fail "$file" "$command" "left behind: $leftovers $(ls -A "$run/out")"
  limit=$(( $(stat -c %s "$input") * 2 + 64 ))
  for output in "$run"/out/*; do
    [[ -e "$output" ]] || continue
    size=$(stat -c %s "$output")
    (( size <= limit )) || fail "$file" "$command" "$(basename "$output") is $size bytes from a $(stat -c %s "$input")-byte input"
  done
done < "$cases"

echo "corpus: $((cases_run - failed_cases)) passed, $failed_cases failed"
(( failures == 0 ))
