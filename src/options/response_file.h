// Arguments kept in a file: the response-file convention of compilers,
// where a word @FILE of a command line stands for the arguments FILE holds.
// A file holds one argument a line, taken whole (blanks inside it kept, the
// blanks around it dropped), so a path with blanks needs no quoting; empty
// lines and lines whose first non-blank character is '#' are passed over.
// The file is read through the host in text mode, so CR LF lines and a
// closing Ctrl-Z read as in every other input. The language server reads a
// project's zelscan.args by the same rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zs {

class Host;

/// The arguments FILE holds, in order; none when it cannot be opened or
/// read.
std::optional<std::vector<std::string>> cmd_read_response_file(Host& host, std::string_view path);

}  // namespace zs
