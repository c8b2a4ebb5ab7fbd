# bash completion for zelscan                              -*- shell-script -*-
#
# zelscan's flags are words of their own with the value joined on (-rMAIN,
# -dsrc, -c132), so a word is completed by how it begins: a value flag's
# letters are followed by its value (a directory for -d, -s and -I, a
# language extension file for -l, any file for -b), "-" or "?" begins a
# switch, and any other word is an input file (.OLL, .BLD, .ZEL or .PPO in
# any letter case) or a directory on the way to one. Long options, "--name"
# or "--name=value", are completed from the table in _zelscan_long_options:
# the formats, files, and the codes that the program being completed lists.
# Needs bash 4; uses nothing of bash-completion.

# The long options, one a line: the option, then the kind of its value:
#   none          takes no value
#   file          a file name
#   codes         a message code, as `zelscan --list-codes` lists them
#   warnings      a list of warning codes, separated by commas
#   words W...    one of the words W...
#   optional W... no value, or one of the words W...
_zelscan_long_options() {
    printf '%s\n' \
        '--format words text gcc json github sarif' \
        '--output-file file' \
        '--ignore warnings' \
        '--list-codes optional json text' \
        '--explain codes' \
        '--graph file' \
        '--xref file' \
        '--version none' \
        '--help none' \
        '--lsp none' \
        '--log file'
}

# The message codes that the zelscan being completed ($1) lists, one a line:
# the first field of each line of `--list-codes` that is a code (ZS101,
# ZSF02, ZSP122); with $2 "warning", only the codes of warnings.
_zelscan_codes() {
    "$1" --list-codes 2>/dev/null | while read -r code severity _; do
        [[ $code =~ ^ZS[FP]?[0-9]+$ ]] || continue
        [[ -z ${2-} || $severity == "$2" ]] && printf '%s\n' "$code"
    done
}

# Adds to COMPREPLY the long options that begin with $2, or for
# "--name=partial" every "--name=value" whose value begins with the partial
# one (for a list of codes, the last code of the list, without those given
# before it); $1 is the zelscan being completed.
_zelscan_long() {
    local cmd=$1 word=$2 option name kind values v
    local -a table
    mapfile -t table < <(_zelscan_long_options)
    if [[ $word == *=* ]]; then
        local partial=${word#*=} given=
        for option in "${table[@]}"; do
            read -r name kind values <<<"$option"
            [[ $name == "${word%%=*}" ]] || continue
            case $kind in
            file)
                # A directory on the way to the file goes on without a blank.
                while IFS= read -r v; do
                    [[ -d $v ]] && v+=/
                    COMPREPLY+=("$name=$v")
                done < <(compgen -f -- "$partial")
                [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace 2>/dev/null
                continue
                ;;
            codes) values=$(_zelscan_codes "$cmd") ;;
            warnings)
                if [[ $partial == *,* ]]; then
                    given=${partial%,*},
                    partial=${partial##*,}
                fi
                values=$(_zelscan_codes "$cmd" warning | grep -vxF -f <(tr ',' '\n' <<<"${given%,}"))
                ;;
            words | optional) ;;
            *) values= ;;
            esac
            for v in $(compgen -W "$values" -- "$partial"); do
                COMPREPLY+=("$name=$given$v")
            done
        done
        return
    fi
    local -a names=()
    for option in "${table[@]}"; do
        read -r name kind values <<<"$option"
        case $kind in
        none) names+=("$name") ;;
        optional)
            names+=("$name")
            for v in $values; do
                names+=("$name=$v")
            done
            ;;
        *) names+=("$name=") ;;
        esac
    done
    mapfile -t COMPREPLY < <(compgen -W "${names[*]}" -- "$word")
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
}

_zelscan() {
    COMPREPLY=()
    # The word as typed: the text of the line back to the last blank (bash
    # itself splits "--name=value" at the '=').
    local line=${COMP_LINE:0:COMP_POINT}
    local word=${line##*[[:blank:]]}
    local f i

    case $word in
    --*)
        _zelscan_long "${COMP_WORDS[0]}" "$word"
        ;;
    -[dsI]*)
        while IFS= read -r f; do
            COMPREPLY+=("${word:0:2}$f/")
        done < <(compgen -d -- "${word:2}")
        compopt -o nospace 2>/dev/null
        ;;
    -l*)
        # Extension files are looked for in the current directory, then in
        # each -s directory: offer the names found in those of the line.
        local -a dirs=(.)
        for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
            [[ $i -ne $COMP_CWORD && ${COMP_WORDS[i]} == -s?* ]] && dirs+=("${COMP_WORDS[i]:2}")
        done
        local d prefix=${word:2}
        for d in "${dirs[@]}"; do
            for f in "$d"/*; do
                [[ -f $f && ${f,,} == *.lex ]] || continue
                f=${f##*/}
                [[ ${f,,} == "${prefix,,}"* ]] && COMPREPLY+=("-l$f")
            done
        done
        ;;
    -b*)
        while IFS= read -r f; do
            [[ -d $f ]] && f+=/
            COMPREPLY+=("-b$f")
        done < <(compgen -f -- "${word:2}")
        compopt -o nospace 2>/dev/null
        ;;
    -[crTDU]*)
        # A procedure name, a number or a constant: nothing to offer.
        ;;
    -* | \?*)
        local switches='? -? -b -c -d -D -fzel -fppo -g+ -g- -I -ibld -idk -ioll -l -o+ -o-
                        -p+ -p- -r -s -t? -tdk -tdkg -tdkw -tdkwa -tnj -tqv -T -U -w+ -w-'
        mapfile -t COMPREPLY < <(compgen -W "$switches" -- "$word")
        # A flag that takes a value goes on without a blank.
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == -[bcdDIlrsTU] ]] && compopt -o nospace 2>/dev/null
        ;;
    *)
        compopt -o filenames 2>/dev/null
        while IFS= read -r f; do
            if [[ -d $f ]]; then
                COMPREPLY+=("$f")
            else
                case ${f,,} in
                *.oll | *.bld | *.zel | *.ppo) COMPREPLY+=("$f") ;;
                esac
            fi
        done < <(compgen -f -- "$word")
        ;;
    esac

    # bash puts a reply in place of the part of the word after its last
    # '=' or ':' where those break words (COMP_WORDBREAKS): drop the part
    # before it from every reply.
    local tail=$word c
    for c in = :; do
        [[ $COMP_WORDBREAKS == *"$c"* ]] && tail=${tail##*"$c"}
    done
    local lead=${word%"$tail"}
    if [[ -n $lead ]]; then
        for i in "${!COMPREPLY[@]}"; do
            COMPREPLY[i]=${COMPREPLY[i]#"$lead"}
        done
    fi
}

complete -F _zelscan zelscan
