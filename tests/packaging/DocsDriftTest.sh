#!/usr/bin/env bash
# DocsDriftTest.sh SOURCE_DIR CLI [WINDOW]: the manual pages and the bash completion name exactly
# the options the programs' --help gives, command by command, and the other way round:
# - kolbrane7-cli: each command's options in the usage lines of --help, in the SYNOPSIS of
#   kolbrane7-cli.1 and in what the completion offers after "kolbrane7-cli COMMAND -"; the options
#   every command takes, in the manual page and the completion; a command with help text of its
#   own names no option its usage lines lack, and every one they have; the commands themselves.
# - kolbrane7 (when given): the options of its --help and those of the OPTIONS section of
#   kolbrane7.1.
set -euo pipefail
source_dir=$1
cli=$2
window=${3:-}
cli_page=$source_dir/packaging/kolbrane7-cli.1
window_page=$source_dir/packaging/kolbrane7.1
completion=$source_dir/packaging/kolbrane7-cli.bash
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The options (--name, -x) in standard input, one a line, sorted, each once. Manual pages spell
# the hyphen \-; a single-dash word (Qt's -platform) is no option letter.
options_in() {
  sed 's/\\f[BIRP]//g; s/\\-/-/g' | grep -oE -- '(^|[^a-zA-Z0-9-])--?[a-zA-Z][a-zA-Z0-9-]*' | sed -E 's/^[^-]+//' |
    grep -E -- '^(--[a-z0-9-]+|-[a-zA-Z])$' | sort -u || true
}

# Compares two lists of options; $1 names what is compared.
same() {
  local what=$1 left_name=$2 left=$3 right_name=$4 right=$5 only
  only=$(comm -23 <(echo "$left") <(echo "$right") | tr '\n' ' ')
  [[ -z ${only// } ]] || fail "$what: in $left_name, not in $right_name: $only"
  only=$(comm -13 <(echo "$left") <(echo "$right") | tr '\n' ' ')
  [[ -z ${only// } ]] || fail "$what: in $right_name, not in $left_name: $only"
}

# "COMMAND OPTION" lines from usage lines: a line naming "kolbrane7-cli COMMAND" starts a command,
# lines that name none go on with it; "kolbrane7-cli --help" lines belong to the program.
usage_pairs() {
  awk '/^$/ { exit }
       { if (match($0, /kolbrane7-cli [a-z]+/)) command = substr($0, RSTART + 14, RLENGTH - 14)
         else if ($0 ~ /kolbrane7-cli( -|$)/) command = "(program)"
         print command "\t" $0 }'
}

# The manual page's SYNOPSIS as usage lines: ".B kolbrane7-cli split" starts a command.
synopsis_lines() {
  sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$cli_page" | sed 's/\\-/-/g; s/^\.B[IR]* //; s/"//g'
}

help=$("$cli" --help)
usage=$(sed -n '/^Usage:/,/^$/p' <<<"$help")
commands=$(usage_pairs <<<"$usage" | cut -f1 | grep -v '(program)' | sort -u)
[[ -n $commands ]] || fail "no commands in the usage lines of kolbrane7-cli --help"
# The options every command takes: the lines after "Every command also takes:".
common=$(sed -n '/^Every command also takes:/,/^[^ ]/p' <<<"$help" | sed 1d | options_in)
[[ -n $common ]] || fail "no options every command takes in kolbrane7-cli --help"
page_synopsis=$(synopsis_lines | usage_pairs)

complete_after() {  # what the completion offers for the words given, the last being completed
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"; shift
           COMP_WORDS=(kolbrane7-cli "$@"); COMP_CWORD=$#
           COMP_LINE="kolbrane7-cli $*"; COMP_POINT=${#COMP_LINE}
           _kolbrane7_cli kolbrane7-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}

common_long=$(grep -- '^--' <<<"$common")
for command in $commands; do
  from_help=$(awk -F'\t' -v c="$command" '$1 == c { print $2 }' <<<"$(usage_pairs <<<"$usage")" | options_in)
  from_page=$(awk -F'\t' -v c="$command" '$1 == c { print $2 }' <<<"$page_synopsis" | options_in)
  same "$command" "--help" "$from_help" "the SYNOPSIS of kolbrane7-cli.1" "$from_page"
  offered=$(complete_after "$command" - | sort -u)
  same "$command" "--help (with the options every command takes)" "$(sort -u <<<"$from_help"$'\n'"$common_long")" \
    "the completion" "$offered"
  own=$("$cli" "$command" --help)
  if [[ $own != "$help" ]]; then
    same "$command" "its usage lines (with the options every command takes)" \
      "$(sort -u <<<"$from_help"$'\n'"$common" | sed '/^$/d')" "$command --help" "$(options_in <<<"$own")"
  fi
done

# Every option the manual page names anywhere is one the program has, and each option every
# command takes is described.
all_help=$(options_in <<<"$help"$'\n'"$(for command in $commands; do "$cli" "$command" --help; done)")
same "kolbrane7-cli" "--help of the program and its commands" "$all_help" "kolbrane7-cli.1" "$(options_in <"$cli_page")"
page_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$cli_page" | options_in)
same "options of every command" "--help" "$common" "the OPTIONS of kolbrane7-cli.1" "$page_options"

offered=$(complete_after "" | sort -u)
expected=$(sort -u <<<"$commands"$'\n'"$(awk -F'\t' '$1 == "(program)" { print $2 }' <<<"$(usage_pairs <<<"$usage")" |
  options_in)")
same "commands" "--help" "$expected" "the completion of the first word" "$offered"

if [[ -n $window ]]; then
  window_help=$("$window" --help | sed -n '/^Options:/,/^$/p' | grep -E '^  -' | sed -E 's/  +[A-Z].*//')
  window_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$window_page" | options_in)
  same "kolbrane7" "--help" "$(options_in <<<"$window_help")" "the OPTIONS of kolbrane7.1" "$window_options"
fi

((failures == 0)) || exit 1
echo "the manual pages and the completion name every option of --help, and no other"
