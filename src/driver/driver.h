// The program's entry and its fixed order of phases, with an error test
// after each: the banner, the ZS and command-line flag passes, the help
// text, the phases of the check, the settings checks, the summaries and
// the exit statuses.
#pragma once

namespace zs {

/// The version text of the banner.
inline constexpr const char* VERSION_TEXT = "Version 2.30";
/// The copyright notice of the banner.
inline constexpr const char* COPYRIGHT_TEXT = "Copyright (c) 2026 The ZELSCAN authors";

/// Runs the whole program; ends the process (status 0 or 2) through the host.
[[noreturn]] void drv_main(int argc, const char* const* argv);
/// Prints the failure summary and ends with status 2 if any error was counted.
void drv_stop_if_errors();
/// Prints the help text and ends with status 2.
[[noreturn]] void drv_print_help();

/// Resets every program-wide state a run changes (tests run many in one process).
void drv_reset_for_tests();

}  // namespace zs
