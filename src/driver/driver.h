// The program's entry and its fixed order of phases, with an error test
// after each: the banner, the ZS and command-line flag passes, the help
// text, the phases of the check, the settings checks, the summaries and
// the exit statuses. A run also ends with status 2 when standard output
// fails (the console is checked after every phase and at the end) and
// when the heap is exhausted anywhere (error 200, or the preprocessor's
// and the flag parser's own messages).
#pragma once

#include <string>
#include <vector>

namespace zs {

class Session;
class XrefCollector;

/// What a caller in process (the language server) adds to a run.
struct RunExtras {
    /// The starting procedures of a run whose flags (ZS, the command line
    /// and the lists' ZS: lines) name none.
    std::vector<std::string> default_starts;
    /// Takes the cross-reference data during the run (also the data that
    /// --xref and --graph write, when given); null for none.
    XrefCollector* collector = nullptr;
    /// Set by the run once the lists are read: the flags named no starting
    /// procedure and `default_starts` were taken.
    bool took_default_starts = false;
};

/// The version text of the banner.
inline constexpr const char* VERSION_TEXT = "Version 2.30";
/// The copyright notice of the banner.
inline constexpr const char* COPYRIGHT_TEXT = "Copyright (c) 2026 The ZELSCAN authors";

/// Runs zelscan with the arguments (the first one, the program, is passed
/// over) on a fresh session. Returns the exit status: 0 after the success
/// summary, 2 after the help text, the failure summary or a fatal message.
/// `extras`: what a caller in process adds (see `RunExtras`), or null.
int drv_run(Session& session, int argc, const char* const* argv, RunExtras* extras = nullptr);

/// Prints the machine families left in the settings' machine mask.
void drv_print_compatibility(Session& session);

/// The end of a run of either program: writes out the console and, if any
/// write to standard output has failed, says "<program>: write error" on
/// standard error and gives status 2; otherwise gives `status`.
int drv_finish(Session& session, int status, const char* program);

/// Error 200 for an exhausted heap of the standard library, as far as
/// memory allows (should formatting it find none, its line is written
/// piece by piece).
void drv_report_no_memory(Session& session);

}  // namespace zs
