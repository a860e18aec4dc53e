#!/usr/bin/env bash
# CompletionTest.sh SOURCE_DIR: what the bash completion offers for the option forms the program
# takes: "--option value" and "--option=value" (bash hands "=" over as a word of its own), and
# operands after "--", which are files even when they start with "-".
set -euo pipefail
completion=$1/packaging/kolbrane7-cli.bash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch -- take.wav -dash.wav marks.cue list.txt
failures=0

# The sorted offers for the command line after the program's name, completed at its end. Its
# words are split as bash splits them: at blanks, and around "=", which is a word of its own.
offers() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"
           COMP_LINE="kolbrane7-cli $2"; COMP_POINT=${#COMP_LINE}
           COMP_WORDS=(kolbrane7-cli)
           read -ra blank_words <<<"$2"
           [[ $2 == *" " ]] && blank_words+=("")
           for word in "${blank_words[@]}"; do
             while [[ $word == *=* ]]; do
               [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
               COMP_WORDS+=("=")
               word=${word#*=}
             done
             [[ -n $word || ${COMP_WORDS[-1]} != "=" ]] && COMP_WORDS+=("$word")
           done
           COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
           _kolbrane7_cli kolbrane7-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$1" | sort | tr '\n' ' ' | sed 's/ $//'
}

# Each case: the offers expected, then the command line.
while IFS='|' read -r expected line; do
  got=$(offers "$line")
  [[ $got == "$expected" ]] || { echo "FAIL: kolbrane7-cli $line: offered '$got', not '$expected'" >&2; failures=$((failures + 1)); }
done <<'CASES'
cue labels list|detect --to 
cue labels list|detect --to=
cue|detect --to=c
marks.cue|split --cue 
marks.cue|split --cue=
marks.cue|split --cue=m
-dash.wav|info -- -
--help --json --quiet --version|info --
-dash.wav take.wav|split --out x 
CASES

((failures == 0)) || exit 1
echo "the completion offers values after --option and --option=, and files after --"
