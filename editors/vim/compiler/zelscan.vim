" Vim compiler plugin for zelscan: ':compiler zelscan', then ':make PROG -rMAIN'.
" zelscan writes its findings in GNU style with --format=gcc; the console
" text (banner, summary) goes to standard error and is passed over here.
if exists("current_compiler")
  finish
endif
let current_compiler = "zelscan"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

CompilerSet makeprg=zelscan\ --format=gcc\ $*
CompilerSet errorformat=%f:%l:\ %trror:\ %m,
                       \%f:%l:\ %tarning:\ %m,
                       \zelscan:\ %trror:\ %m,
                       \zelscan:\ %tarning:\ %m,
                       \%-G%.%#
