-- A real client: Neovim (0.7 or later, headless) starts `zelscan --lsp` on
-- the folder of a small program, opens a file with an error, waits for its
-- diagnostic, jumps to the definition of a call and checks where it landed.
-- Run by nvim_lsp_test.sh with ZELSCAN, ZS_FOLDER and ZS_RESULT set; the
-- result file gets "ok" or the first thing that went wrong.
local zelscan = os.getenv("ZELSCAN")
local folder = os.getenv("ZS_FOLDER")
local result = os.getenv("ZS_RESULT")

local function finish(text)
  local f = io.open(result, "w")
  f:write(text, "\n")
  f:close()
  vim.cmd(text == "ok" and "qall!" or "cquit! 1")
end

local function check(condition, text)
  if not condition then
    finish(text)
    error(text)
  end
end

local ok, err = pcall(function()
  vim.cmd("edit " .. folder .. "/MAIN.ZEL")
  local client = vim.lsp.start_client({
    name = "zelscan",
    cmd = { zelscan, "--lsp" },
    root_dir = folder,
    workspace_folders = { { uri = vim.uri_from_fname(folder), name = "program" } },
  })
  check(client ~= nil, "the client did not start")
  vim.lsp.buf_attach_client(0, client)

  local diagnostics = {}
  check(vim.wait(20000, function()
    diagnostics = vim.diagnostic.get(0)
    return #diagnostics > 0
  end, 50), "no diagnostic for MAIN.ZEL")
  local d = diagnostics[1]
  check(d.message == "Procedure LOST: does not exist",
    "diagnostic message: " .. tostring(d.message))
  check(d.lnum == 6, "diagnostic line: " .. tostring(d.lnum))
  check(d.severity == vim.diagnostic.severity.ERROR, "diagnostic severity")
  check(d.source == "zelscan", "diagnostic source: " .. tostring(d.source))

  -- K%=ASK%:(1): the cursor on ASK%:, then to its PROC line in UTIL.ZEL.
  vim.api.nvim_win_set_cursor(0, { 4, 5 })
  vim.lsp.buf.definition()
  check(vim.wait(20000, function()
    return vim.api.nvim_buf_get_name(0):match("UTIL%.ZEL$") ~= nil
  end, 50), "the definition did not open UTIL.ZEL")
  local cursor = vim.api.nvim_win_get_cursor(0)
  check(cursor[1] == 1 and cursor[2] == 5,
    "the definition landed at " .. cursor[1] .. ":" .. cursor[2] .. ", not 1:5")
  vim.lsp.stop_client(client)
  finish("ok")
end)
if not ok then
  finish("error: " .. tostring(err))
end
