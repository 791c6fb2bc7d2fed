# bash completion for sveltra-cli: its options, the words of --actions,
# --keep, --savings and --line-ends, folders after -o, files and folders elsewhere.
# Needs nothing but bash itself (not the bash-completion helpers), so a
# test can source it in a plain shell.

_sveltra_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}

    # "=" breaks words: "--keep=pre,sc" arrives as "--keep" "=" "pre,sc".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    local i
    for (( i = 1; i < COMP_CWORD; i++ )); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            # Only paths follow "--".
            COMPREPLY=()
            compopt -o default 2>/dev/null
            return
        fi
    done

    local words= list=no
    case $prev in
        --actions) words='trim spaces comments empty join none'; list=yes ;;
        --keep) words='pre textarea script style conditional ssi noindex spacing all none'; list=yes ;;
        --savings) words='quotes class booleans types references end-tags start-tags slashes order names edges all'; list=yes ;;
        --line-ends) words='auto lf crlf' ;;
        --mask) COMPREPLY=(); return ;;
        -o|--output)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
    esac

    if [[ -n $words ]]; then
        local done_part=
        if [[ $list == yes && $cur == *,* ]]; then
            # A comma-separated list: complete its last name, keep the rest;
            # a name already there is not offered again, and "none" only
            # stands alone.
            done_part=${cur%,*},
            cur=${cur##*,}
            local name
            words=" $words "
            for name in none ${done_part//,/ }; do
                words=${words/ $name / }
            done
        fi
        COMPREPLY=($(compgen -P "$done_part" -W "$words" -- "$cur"))
        return
    fi

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--best --actions --keep --savings --line-ends --mask -r --recursive
            -o --output --check --quiet --verbose --help --version --' -- "$cur"))
        return
    fi

    # Files, folders and "-" for standard input: what readline offers.
    COMPREPLY=()
    compopt -o default 2>/dev/null
}

complete -F _sveltra_cli sveltra-cli
