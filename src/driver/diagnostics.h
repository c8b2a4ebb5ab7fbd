// The one printer of findings. Every message of the program reaches the
// user through here: `diag_report` (a main-table code at a preprocessor's
// current position), `diag_report_at` (a code at a stored position) and
// `diag_callback` (a message another module has formatted). Warnings are
// dropped while warnings are off; a fatal message ends the run.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/message_entry.h"

namespace zs {

struct Preprocessor;

/// The line number of a message without a position.
inline constexpr std::int32_t NO_LINE = -1;
/// Longest formatted message text.
inline constexpr int MESSAGE_TEXT_MAX = 199;

/// Counters of the messages printed; wide so they can never wrap.
extern std::uint32_t error_count;
extern std::uint32_t warning_count;

/// The main message table, ended by a row of code 0.
extern const MessageEntry main_messages[];

/// A formatted message and its severity.
struct FormattedMessage {
    std::string text;
    std::uint16_t severity;
};

/// Formats `code` from `table` printf-style with the arguments (at most
/// 199 characters); a code without a row gives "Error %d occurred: no
/// message available" with severity 3.
FormattedMessage diag_format(const MessageEntry* table, int code, ...);
FormattedMessage diag_vformat(const MessageEntry* table, int code, va_list args);

/// Reports a main-table code at the current position of `pp` (none: no
/// position). Arguments as the message's conversions.
void diag_report(int code, const Preprocessor* pp, ...);
/// Reports a main-table code at a known file name and line (`NO_LINE`: no
/// position).
void diag_report_at(int code, std::string_view file_name, std::int32_t line, ...);
/// Prints a finished message: the callback of the flag parser and the
/// preprocessor.
void diag_callback(int code, int severity, std::string_view file_name, std::int32_t line,
                   std::string_view text);

/// Where message lines go: standard output (zelscan) or standard error
/// (zelpp, whose standard output holds only the lines it reads).
enum class DiagStream { Out, Err };
void diag_set_stream(DiagStream stream);

/// Resets the counters and the stream (tests only).
void diag_reset();

}  // namespace zs
