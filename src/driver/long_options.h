// The long options of zelscan (`--name` or `--name=value`). They are taken
// from the command line only, before the flag parser sees it: every word
// that begins with "--" is a long option, every other word goes on to the
// flag parser as it is. `ZS` and the `ZS:` lines of lists never carry them
// (a "--x" there stays an unknown flag), so an exported ZS cannot change
// output that another program parses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reports/finding_formats.h"

namespace zs {

class Host;

/// What the long options of one command line ask for.
struct LongOptions {
    bool help = false;
    bool version = false;
    bool list_codes = false;
    bool list_codes_json = false;
    std::string explain;  ///< a code text, or empty
    FindingFormat format = FindingFormat::Text;
    std::string output_file;   ///< empty: the format goes to standard output
    std::vector<int> ignored;  ///< warning codes, in the order given
    std::string graph_file;
    std::string xref_file;
    bool lsp = false;      ///< serve the language server protocol
    std::string log_file;  ///< the server's log
};

/// The command line with each word @FILE after the program name replaced
/// by the arguments FILE holds (see options/response_file.h); the words of
/// a file are taken as they are, never read as @FILE again. `storage` holds
/// the words that `words` points into. Returns the error (a file that
/// cannot be read), or empty.
std::string drv_expand_response_files(Host& host, int argc, const char* const* argv,
                                      std::vector<std::string>& storage,
                                      std::vector<const char*>& words);

/// Takes the long options out of the command line into `options` and puts
/// every other word, the program name first, into `rest`. Returns the
/// error (an unknown option, a value missing, not allowed or invalid, an
/// option given twice, an error code to ignore, --lsp with anything but
/// --log, --log without --lsp), or empty.
std::string drv_take_long_options(int argc, const char* const* argv, LongOptions& options,
                                  std::vector<const char*>& rest);

/// Answers the options that ask only for text (the version, the list of
/// codes, an explanation; `--help` excepted, which is a run's own) on
/// standard output. Returns the status when one was answered; none when a
/// run is to follow, or after an error (set in `error`).
std::optional<int> drv_answer_text(Host& host, const LongOptions& options, std::string& error);

/// The lines `--help` adds to the help text.
inline constexpr const char* LONG_OPTIONS_HELP =
    "Long options (command line only):\n"
    "  --format=FORMAT     Findings as text (the default), gcc, json, github or sarif\n"
    "  --output-file=PATH  Write that format to PATH instead; the console stays as it is\n"
    "  --ignore=CODE,...   Drop these warnings from every format and from the counts\n"
    "  --list-codes[=json] List every message code with its severity and text\n"
    "  --explain=CODE      Explain a message and how to silence it\n"
    "  --graph=FILE.dot    Write the call graph in Graphviz DOT\n"
    "  --xref=FILE.json    Write the cross-reference data as JSON\n"
    "  --version           Print the version\n"
    "  --help              Print this help\n"
    "  --lsp               Serve the Language Server Protocol on standard input and output\n"
    "  --log=FILE          With --lsp: append the server's log to FILE\n"
    "  @FILE               Read arguments from FILE, one a line ('#' begins a comment)\n"
    "\n";

}  // namespace zs
