# bash completion for zelpp                                -*- shell-script -*-
#
# zelpp FILE [-Dname[=value]] [-Uname] [-Ipath] [-n], or zelpp --version: a
# directory after -I, nothing after -D and -U, any file otherwise. Needs
# bash 4.

_zelpp() {
    COMPREPLY=()
    local word=${COMP_WORDS[COMP_CWORD]} f
    case $word in
    -I*)
        while IFS= read -r f; do
            COMPREPLY+=("-I$f/")
        done < <(compgen -d -- "${word:2}")
        compopt -o nospace 2>/dev/null
        ;;
    -[DU]?*) ;;
    -* | \?*)
        mapfile -t COMPREPLY < <(compgen -W '? -? -D -U -I -n --version' -- "$word")
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == -[DUI] ]] && compopt -o nospace 2>/dev/null
        ;;
    *)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
        ;;
    esac
}

complete -F _zelpp zelpp
