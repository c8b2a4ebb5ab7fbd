// Which program a workspace folder holds, and how it is checked. A folder
// with a file zelscan.args is checked with the arguments it holds (the same
// as `zelscan @zelscan.args` there), less the long options that would take
// the findings elsewhere or ask for no check at all; --ignore stays. Else a
// folder with exactly one OLL or BLD list is that list's program. A folder
// with neither, or with several lists and nothing to choose among them,
// holds no program, and its files are checked alone, as a file outside
// every folder is: as a module (-idk), the only source of its program.
//
// A program whose flags name no starting procedure is checked with every
// procedure that no other procedure calls as one: the procedures called
// only by themselves count as uncalled, and a cycle of calls that nothing
// outside it calls has no start and is never reached (warning 109).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/xref.h"

namespace zs {

class Host;

/// The file that makes a folder's program.
inline constexpr const char* PROJECT_ARGS_FILE = "zelscan.args";

/// A folder's program, or why there is none.
struct Project {
    bool found = false;
    /// The command line of its checks, without the program's name.
    std::vector<std::string> args;
    /// The file it was found by (zelscan.args or the list), as named in the
    /// folder.
    std::string file;
    /// The long options of zelscan.args that its checks leave out.
    std::vector<std::string> dropped;
    /// Why there is none.
    std::string reason;
    /// Whether the user should be told why (a zelscan.args that cannot be
    /// read, lists to choose from); a folder without any is no news.
    bool tell = false;
};

/// The program of the folder that is `host`'s current folder.
Project lsp_find_project(Host& host);

/// A file checked alone: `name` is its name in its folder.
Project lsp_single_file_project(std::string_view name);

/// True for a file the server checks alone: a ZEL or PPO source.
bool lsp_is_source_name(std::string_view name);

/// The procedures that no other procedure calls, in declaration order, as
/// -r names them (without the ':').
std::vector<std::string> lsp_uncalled_procedures(const XrefData& data);

}  // namespace zs
