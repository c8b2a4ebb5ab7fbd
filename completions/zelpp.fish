# fish completion for zelpp FILE [-Dname[=value]] [-Uname] [-Ipath] [-n], and
# zelpp --version.

function __zelpp_complete
    set -l token (commandline -ct)
    if string match -q -- '-I*' "$token"
        for d in (__fish_complete_directories (string sub -s 3 -- $token))
            echo -I$d
        end
    else if string match -qr -- '^-[DU].' "$token"
        # A macro name: nothing to offer.
    else if string match -q -- '-*' "$token"
        printf '%s\n' '-?'\t'Show the usage' \
            -D\t'Define a macro' -U\t'Undefine a macro' \
            -I\t'Search path for #include files' \
            -n\t'Prefix each line with its file name and line number' \
            --version\t'Print the version and the licence'
    else
        __fish_complete_path "$token"
    end
end

complete -c zelpp -f -a '(__zelpp_complete)'
