# fish completion for zelscan.
#
# zelscan's flags are words of their own with the value joined on (-rMAIN,
# -dsrc), so the word is completed by how it begins: a value flag's letters
# are followed by its value, "-" begins a switch, and any other word
# is an input file (.OLL, .BLD, .ZEL or .PPO in any letter case) or a
# directory on the way to one. Long options, "--name" or "--name=value",
# come from the table in __zelscan_long_options.

# The long options, one a line: the option, a tab, the kind of its value
# (none, file, codes: a message code as `zelscan --list-codes` lists them,
# warnings: a list of warning codes separated by commas, words: one of the
# words, optional: no value or one of the words), and for words and
# optional a tab and the words.
function __zelscan_long_options
    printf '%s\n' --format\twords\t'text gcc json github sarif' \
        --output-file\tfile --ignore\twarnings --list-codes\toptional\t'json text' \
        --explain\tcodes --graph\tfile --xref\tfile --version\tnone --help\tnone \
        --lsp\tnone --log\tfile
end

# The codes that the zelscan $cmd lists: the first field of each line of
# `--list-codes` that is a code (ZS101, ZSF02, ZSP122); with a severity,
# only the codes of that severity.
function __zelscan_codes -a cmd severity
    for line in ($cmd --list-codes 2>/dev/null)
        set -l field (string split -n ' ' -- $line)
        string match -qr -- '^ZS[FP]?[0-9]+$' "$field[1]"; or continue
        test -z "$severity"; or test "$field[2]" = "$severity"; and echo $field[1]
    end
end

function __zelscan_long -a cmd token
    if string match -q -- '*=*' "$token"
        set -l name (string split -m1 = -- $token)[1]
        set -l partial (string split -m1 = -- $token)[2]
        for entry in (__zelscan_long_options)
            set -l field (string split \t -- $entry)
            test "$field[1]" = "$name"; or continue
            switch $field[2]
                case file
                    for line in (__fish_complete_path $partial)
                        echo $name=$line
                    end
                case codes
                    for code in (__zelscan_codes $cmd)
                        echo $name=$code
                    end
                case warnings
                    # The codes given before the last comma are not offered again.
                    set -l given (string split , -- $partial)[1..-2]
                    set -l lead (string replace -r -- '[^,]*$' '' $partial)
                    for code in (__zelscan_codes $cmd warning)
                        contains -- $code $given; or echo $name=$lead$code
                    end
                case words optional
                    for w in (string split ' ' -- $field[3])
                        echo $name=$w
                    end
            end
        end
        return
    end
    for entry in (__zelscan_long_options)
        set -l field (string split \t -- $entry)
        switch $field[2]
            case none
                echo $field[1]
            case optional
                echo $field[1]
                for w in (string split ' ' -- $field[3])
                    echo $field[1]=$w
                end
            case '*'
                echo $field[1]=
        end
    end
end

function __zelscan_complete
    set -l token (commandline -ct)
    if string match -q -- '--*' "$token"
        __zelscan_long (commandline -opc)[1] "$token"
    else if string match -qr -- '^-[dsI]' "$token"
        set -l flag (string sub -l 2 -- $token)
        for d in (__fish_complete_directories (string sub -s 3 -- $token))
            echo $flag$d
        end
    else if string match -q -- '-l*' "$token"
        # Looked for in the current directory, then in each -s directory.
        set -l dirs .
        for w in (commandline -opc)
            string match -qr -- '^-s.' $w; and set -a dirs (string sub -s 3 -- $w)
        end
        for d in $dirs
            for f in $d/*
                test -f $f; and string match -qi -- '*.lex' $f; and echo -l(basename $f)
            end
        end
    else if string match -q -- '-b*' "$token"
        for f in (__fish_complete_path (string sub -s 3 -- $token))
            echo -b$f
        end
    else if string match -qr -- '^-[crTDU]' "$token"
        # A procedure name, a number or a constant: nothing to offer.
    else if string match -q -- '-*' "$token"
        printf '%s\n' '-?'\t'Produce this help list' \
            -b\t'Produce ordered .BLD files' -c\t'Set no of columns for printer' \
            -d\t'Set path for ZEL files' -D\t'Define manifest constant' \
            -fzel\t'Use ZEL source files (default)' -fppo\t'Use PPO source files' \
            -g+\t'Rigorous global checks ON' -g-\t'Rigorous global checks OFF (default)' \
            -ibld\t'BLD format input files' -ioll\t'OLL format input files (default)' \
            -idk\t'Find filenames from KORO module' -I\t'Set include path' \
            -l\t'Include lang. extension' -o+\t'Produce calling structure' \
            -o-\t'No calling structure (default)' -p+\t'Produce popularity list' \
            -p-\t'Produce no popularity list (default)' -r\t'Set a starting procedure' \
            -s\t'Set path for lang. exts.' '-t?'\t'Work out target machine (default)' \
            -tnj\t'Target is Handrel NJ/NJX' -tdk\t'Target is a KORO Machine' \
            -tdkg\t'Target is a KORO with ZEL/g' -tdkw\t'Target is a KORO with ZEL/w' \
            -tdkwa\t'Target is a KORO with ZEL/wa' -tqv\t'Target is Handrel QV/JW' \
            -T\t'Set threshold for ODB files' -U\t'Undefine a constant' \
            -w+\t'Switch warnings ON (default)' -w-\t'Switch warnings OFF'
    else
        # __fish_complete_path gives "PATH<tab>DESCRIPTION" lines.
        for line in (__fish_complete_path "$token")
            set -l f (string split -f1 \t -- $line)
            if test -d "$f"; or string match -qri -- '\.(oll|bld|zel|ppo)$' $f
                echo $line
            end
        end
    end
end

complete -c zelscan -f -a '(__zelscan_complete)'
