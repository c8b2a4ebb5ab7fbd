// The program's entry and its fixed order of phases, with an error test
// after each: the banner, the ZS and command-line flag passes, the help
// text, the phases of the check, the settings checks, the summaries and
// the exit statuses.
#pragma once

namespace zs {

class Session;

/// The version text of the banner.
inline constexpr const char* VERSION_TEXT = "Version 2.30";
/// The copyright notice of the banner.
inline constexpr const char* COPYRIGHT_TEXT = "Copyright (c) 2026 The ZELSCAN authors";

/// Runs zelscan with the arguments (the first one, the program, is passed
/// over) on a fresh session. Returns the exit status: 0 after the success
/// summary, 2 after the help text, the failure summary or a fatal message.
int drv_run(Session& session, int argc, const char* const* argv);

/// Prints the machine families left in the settings' machine mask.
void drv_print_compatibility(Session& session);

}  // namespace zs
