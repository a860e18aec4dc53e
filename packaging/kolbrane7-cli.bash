# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for kolbrane7-cli: its commands, each command's options, and files.

_kolbrane7_cli() {
    local cur prev words cword split
    _init_completion -s || return  # -s: "--option=value" completes as "--option value"

    local commands="info split join detect marks demo"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --list)
            _filedir '@(txt|TXT)'
            return
            ;;
        --labels)
            _filedir '@(txt|TXT|lab|LAB|tsv|TSV|csv|CSV)'  # label tracks as audio editors export them
            return
            ;;
        --cue)
            _filedir '@(cue|CUE)'
            return
            ;;
        --out)
            _filedir -d
            return
            ;;
        --to)
            COMPREPLY=($(compgen -W "labels cue list" -- "$cur"))
            return
            ;;
        --from)
            COMPREPLY=($(compgen -W "markers" -- "$cur"))
            return
            ;;
        --tag)
            COMPREPLY=($(compgen -W "artist= album= date= comment= genre=" -- "$cur"))
            compopt -o nospace
            return
            ;;
        --name)
            return  # a template
            ;;
        --threshold)
            COMPREPLY=($(compgen -W "auto" -- "$cur"))  # or a level in dB
            return
            ;;
        --freq | --level | --phase | --lr-phase | --min-silence | --min-length | --pad | --tracks)
            return  # a number
            ;;
    esac

    local options every="--quiet --help --version"
    case ${words[1]} in
        info) options="--json $every" ;;
        split) options="--list --labels --cue --markers --out --raw --swap --share --overwrite --tag --tags --id3 --name $every" ;;
        join) options="--sine --zero --ch1-zero --ch2-zero --abs --square --freq --level --phase
                       --lr-phase --markers --overwrite $every" ;;
        detect) options="--threshold --min-silence --min-length --pad --tracks --to --write-list --overwrite --gaps
                         $every" ;;
        marks) options="--to --list --labels --cue --from $every" ;;
        demo) options="--overwrite $every" ;;
        *) return ;;
    esac

    $split && return  # a value for an option that takes none

    # After "--" every word is a file, whatever it starts with.
    local i operands=false
    for ((i = 2; i < cword; i++)); do [[ ${words[i]} == -- ]] && operands=true; done
    if [[ $cur == -* ]] && ! $operands; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _filedir '@(wav|WAV)'
} &&
    complete -F _kolbrane7_cli kolbrane7-cli
