// zelpp: one file through the preprocessor exactly as the checking passes
// read source files (with the letter case kept), every line it delivers on
// standard output, so a user can see what the checker sees. Messages go
// through the same diagnostics, but to standard error, so standard output
// holds only the lines.
//
//     zelpp FILE [-Dname[=value]] [-Uname] [-Ipath] [-n]
//
// -n prefixes each line with its file name and line number as messages
// show them ("MAIN.ZEL 12: "). Exit status 0, or 2 after any error.
#pragma once

namespace zs {

class Session;

/// Runs zelpp with the arguments on a fresh session; returns the status.
int drv_zelpp(Session& session, int argc, const char* const* argv);

}  // namespace zs
