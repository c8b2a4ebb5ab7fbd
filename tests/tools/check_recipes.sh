#!/usr/bin/env bash
# Runs real zelscan output through the editor and CI recipes of editors/
# and through the validators of the machine formats, on the program of the
# format cases (errors, warnings, an unpositioned error, a fatal message, a
# code page 437 byte, files in sub-folders) and on the cross-reference case
# (a successful run with a call graph).
#
#   check_recipes.sh ZELSCAN SOURCE_DIR SCRATCH_DIR
#
# Each finding with a position must come out of each recipe with the file,
# line, kind and text that --format=json gives it. A tool that is not
# installed is skipped with a note (.ci/run installs them all); with
# ZS_REQUIRE_TOOLS=1 a missing tool fails instead.
set -u
zelscan=$1 src=$2 scratch=$3
failed=0 ran=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { echo "ok: $*"; ran=$((ran + 1)); }
skip() {
  if [ "${ZS_REQUIRE_TOOLS:-0}" = 1 ]; then fail "$* (not installed)"; else echo "SKIP: $*"; fi
}
have() { command -v "$1" >/dev/null 2>&1; }

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
prog="$scratch/program" graph="$scratch/graph"
mkdir -p "$prog" "$graph"
(cd "$src/tests/cases/fmt-list-gcc" && tar cf - --exclude=expected --exclude=cmd .) | (cd "$prog" && tar xf -)
(cd "$src/tests/cases/xref-and-graph" && tar cf - --exclude=expected --exclude=cmd .) | (cd "$graph" && tar xf -)
run() { (cd "$prog" && "$zelscan" s/prog -rMAIN "$@"); }

# What each recipe must find: FILE:LINE:KIND:TEXT [CODE], KIND e or w.
run --format=gcc >"$scratch/gcc.txt" 2>"$scratch/console.txt"
run --format=gcc >"$scratch/make.txt" 2>&1  # as :make and M-x compile see it
run --format=json >"$scratch/json.txt" 2>/dev/null
have node || { echo "node is needed to read the expected findings"; exit 1; }
node -e '
  const lines = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n");
  for (const l of lines) {
    const f = JSON.parse(l);
    if (f.file) console.log(`${f.file}:${f.line}:${f.level[0]}:${f.message} [${f.code}]`);
  }' "$scratch/json.txt" >"$scratch/expected.txt"
[ -s "$scratch/expected.txt" ] || fail "no positioned finding to check"

compare() {  # NAME FILE
  if diff -u "$scratch/expected.txt" "$2" >"$scratch/$1.diff"; then pass "$1"; else
    fail "$1"; cat "$scratch/$1.diff"; fi
}

# Vim: the compiler plugin's errorformat over the mixed output of :make.
if have vim; then
  vim -u NONE -i NONE -N -es \
    -c "set rtp^=$src/editors/vim" -c 'compiler zelscan' -c "cgetfile $scratch/make.txt" \
    -c 'call writefile(map(filter(getqflist(), "v:val.valid && v:val.bufnr > 0"), "bufname(v:val.bufnr) . \":\" . v:val.lnum . \":\" . tolower(v:val.type) . \":\" . v:val.text"), "'"$scratch"'/vim.txt")' \
    -c 'qa!' </dev/null
  compare vim "$scratch/vim.txt"
  # The unpositioned error of the program and a warning of the command line.
  run --format=gcc -DQ=1 -DQ=2 >"$scratch/make-unpositioned.txt" 2>&1
  printf '%s\n' "w:Duplicated identifier 'Q' [ZSP121]" "e:Unknown flag '-x' [ZSF02]" \
    >"$scratch/vim-unpositioned-expected.txt"
  if vim -u NONE -i NONE -N -es -c "set rtp^=$src/editors/vim" -c 'compiler zelscan' \
      -c "cgetfile $scratch/make-unpositioned.txt" \
      -c 'call writefile(map(filter(getqflist(), "v:val.valid && v:val.bufnr == 0"), "tolower(v:val.type) . \":\" . v:val.text"), "'"$scratch"'/vim-unpositioned.txt")' \
      -c 'qa!' </dev/null &&
      diff -u "$scratch/vim-unpositioned-expected.txt" "$scratch/vim-unpositioned.txt"; then
    pass "vim keeps the unpositioned error and warning"
  else fail "vim keeps the unpositioned error and warning"; fi
else skip "vim"; fi

# VS Code: the problem matcher's regular expression of tasks.json.
node -e '
  const fs = require("fs");
  const task = JSON.parse(fs.readFileSync(process.argv[1], "utf8")).tasks[0];
  const p = task.problemMatcher.pattern, re = new RegExp(p.regexp);
  for (const line of fs.readFileSync(process.argv[2], "utf8").split("\n")) {
    const m = re.exec(line);
    if (m) console.log(`${m[p.file]}:${m[p.line]}:${m[p.severity][0]}:${m[p.message]} [${m[p.code]}]`);
  }' "$src/editors/vscode/tasks.json" "$scratch/make.txt" >"$scratch/vscode.txt"
compare vscode "$scratch/vscode.txt"

# Emacs: the compilation regexp; without Emacs, the same regexp read by
# JavaScript (its groups, alternation and lazy repetition mean the same).
regexp=$(sed -n 's/^  "\(.*\)"$/\1/p' "$src/editors/emacs/zelscan.el" | head -n 1)
if have emacs; then
  emacs -Q --batch -l "$src/editors/emacs/zelscan.el" --eval "
    (with-temp-buffer
      (insert-file-contents \"$scratch/make.txt\")
      (while (re-search-forward zelscan-compilation-regexp nil t)
        (princ (format \"%s:%s:%s:%s\n\" (match-string 1) (match-string 2)
                       (if (match-string 3) \"w\" \"e\")
                       (buffer-substring (point) (line-end-position))))))" >"$scratch/emacs.txt"
  compare emacs "$scratch/emacs.txt"
else
  node -e '
    const fs = require("fs");
    const src = JSON.parse("\"" + process.argv[1] + "\"");  // the Lisp string read once
    const re = new RegExp(src.replace(/\\\(\?:/g, "(?:").replace(/\\([()|])/g, "$1"), "gm");
    const text = fs.readFileSync(process.argv[2], "utf8");
    for (let m; (m = re.exec(text)); ) {
      const rest = text.slice(re.lastIndex).split("\n")[0];
      console.log(`${m[1]}:${m[2]}:${m[3] ? "w" : "e"}:${rest}`);
    }' "$regexp" "$scratch/make.txt" >"$scratch/emacs.txt"
  echo "note: emacs is not installed; its regexp was checked by JavaScript"
  compare emacs-regexp "$scratch/emacs.txt"
fi

# pre-commit: the hook's entry as pre-commit runs it (language: system, no
# file names), with the args of the example configuration.
entry=$(sed -n 's/^ *entry: //p' "$src/.pre-commit-hooks.yaml")
example_entry=$(sed -n 's/^ *entry: //p' "$src/editors/pre-commit/pre-commit-config.yaml")
[ "$entry" = "$example_entry" ] || fail "the hook and the example configuration differ: $entry / $example_entry"
grep -q 'pass_filenames: false' "$src/.pre-commit-hooks.yaml" || fail "the hook would be given file names"
set -- $entry
shift
(cd "$prog" && "$zelscan" "$@" s/prog -rMAIN >"$scratch/hook.txt" 2>/dev/null)
status=$?
if [ $status -ne 0 ] && diff -q "$scratch/hook.txt" "$scratch/gcc.txt" >/dev/null; then
  pass "pre-commit hook fails on errors with the gcc lines"
else fail "pre-commit hook (status $status)"; fi
(cd "$graph" && "$zelscan" "$@" P -rMAIN -lTOOLS -tdk >/dev/null 2>&1) && pass "pre-commit hook passes a clean program" ||
  fail "pre-commit hook fails on a program with warnings only"

# SARIF: the multitool's validation with the SARIF and GitHub rules, on a
# failed run (fatal) and on a successful one.
multitool=${ZS_SARIF_MULTITOOL:-$src/build-tools/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool}
if [ -x "$multitool" ]; then
  run --format=sarif >"$scratch/list.sarif" 2>/dev/null
  (cd "$graph" && "$zelscan" P -rMAIN -lTOOLS -tdk --format=sarif >"$scratch/program.sarif" 2>/dev/null)
  for f in list program; do
    "$multitool" validate --rule-kind "Gh;Sarif" "$scratch/$f.sarif" >"$scratch/$f.validate" 2>&1
    if grep -q ': error ' "$scratch/$f.validate" || ! grep -q 'Analysis completed successfully' "$scratch/$f.validate"; then
      fail "SARIF of the $f run"; cat "$scratch/$f.validate"
    else pass "SARIF of the $f run"; fi
  done
else skip "SARIF Multitool ($multitool)"; fi

# DOT: Graphviz reads the call graph.
if have dot; then
  (cd "$graph" && "$zelscan" P -rMAIN -lTOOLS -tdk --graph=g.dot >/dev/null 2>&1)
  if dot -Tsvg "$graph/g.dot" -o "$scratch/g.svg" && grep -q '<svg' "$scratch/g.svg"; then pass "dot -Tsvg"; else
    fail "dot -Tsvg"; fi
else skip "dot (Graphviz)"; fi

# The README shows docs/demo-graph.svg, drawn from docs/demo-graph.dot: that
# must still be the demo's graph.
demo="$scratch/demo"
mkdir -p "$demo" && cp -R "$src/examples/demo/." "$demo/"
(cd "$demo" && "$zelscan" DEMO -rMAIN -lTOOLS -sLIB --graph=demo.dot >/dev/null 2>&1)
if cmp -s "$demo/demo.dot" "$src/docs/demo-graph.dot"; then pass "the README's demo graph is current"; else
  fail "docs/demo-graph.dot is not the demo's graph: copy build/demo/demo.dot after make demo and draw it with dot -Tsvg"
fi

echo "$ran passed, $failed failed"
[ $failed -eq 0 ]
