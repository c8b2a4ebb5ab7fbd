# Sourced by the completion tests (bash) with their arguments
# COMPLETIONS_DIR ZELSCAN: sets `completions` to the folder of the
# completion files, puts the zelscan given on the PATH as zelscan, and
# changes into a scratch folder (`scratch`, removed at exit) holding input
# files, other files and directories for the completions to offer.
completions=$(cd "$1" && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/bin" "$top/work"
ln -s "$(cd "$(dirname "$2")" && pwd)/$(basename "$2")" "$top/bin/zelscan"
export PATH=$top/bin:$PATH
scratch=$top/work
cd "$scratch" || exit 1
mkdir -p LIB sub/deeper
touch DEMO.OLL proj.bld Main.Zel x.ppo notes.txt own.lex LIB/TOOLS.LEX Readme
