#!/usr/bin/env bash
# Neovim, headless and scripted, as a real client of `zelscan --lsp`
# (nvim_lsp_test.lua): the diagnostic of a file with an error, and a jump
# to a definition. Without Neovim the test is skipped (status 77), unless
# ZS_REQUIRE_TOOLS=1 asks for every tool (.ci/run installs Neovim).
#
#   nvim_lsp_test.sh ZELSCAN SOURCE_DIR SCRATCH_DIR
set -u
zelscan=$1 src=$2 scratch=$3
if ! command -v nvim >/dev/null 2>&1; then
  if [ "${ZS_REQUIRE_TOOLS:-0}" = 1 ]; then echo "FAIL: nvim is not installed"; exit 1; fi
  echo "SKIP: nvim is not installed"; exit 77
fi
rm -rf "$scratch" && mkdir -p "$scratch/program" || exit 1
folder=$(cd "$scratch/program" && pwd -P)
printf 'MAIN.ZEL\r\nUTIL.ZEL\r\n' >"$folder/P.OLL"
printf 'MAIN:\r\nLOCAL K%%\r\nGLOBAL G%%\r\nK%%=ASK%%:(1)\r\nSHOW:(K%%)\r\nPRINT G%%\r\nLOST:\r\n' \
  >"$folder/MAIN.ZEL"
printf 'PROC ASK%%:(N%%)\r\n  RETURN N%%+G%%\r\nENDP\r\n\r\nPROC SHOW:(X%%)\r\n  PRINT X%%\r\nENDP\r\n' \
  >"$folder/UTIL.ZEL"
result="$scratch/result.txt"
ZELSCAN=$zelscan ZS_FOLDER=$folder ZS_RESULT=$result timeout 60 \
  nvim --headless --clean -c "luafile $src/tests/tools/nvim_lsp_test.lua" </dev/null \
  >"$scratch/nvim.log" 2>&1
status=$?
if [ "$(cat "$result" 2>/dev/null)" = ok ] && [ $status -eq 0 ]; then
  echo "ok: Neovim $(nvim --version | head -n 1): diagnostic and definition"
  exit 0
fi
echo "FAIL: $(cat "$result" 2>/dev/null || echo "no result") (nvim status $status)"
cat "$scratch/nvim.log"
exit 1
