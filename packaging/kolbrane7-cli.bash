# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for kolbrane7-cli: its commands, each command's options, and files.

_kolbrane7_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="info split join detect marks demo"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --list | --labels)
            _filedir '@(txt|TXT)'  # list files and label files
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
        --freq | --level | --phase | --lr-phase | --threshold | --min-silence | --min-length | --pad)
            return  # a number
            ;;
    esac

    local options
    case ${words[1]} in
        info) options="--help" ;;
        split) options="--list --labels --cue --out --raw --swap --share --overwrite --help" ;;
        join) options="--sine --zero --ch1-zero --ch2-zero --abs --square --freq --level --phase
                       --lr-phase --overwrite --help" ;;
        detect) options="--threshold --min-silence --min-length --pad --write-list --overwrite --help" ;;
        marks) options="--to --list --labels --cue --help" ;;
        demo) options="--overwrite --help" ;;
        *) return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _filedir '@(wav|WAV)'
} &&
    complete -F _kolbrane7_cli kolbrane7-cli
