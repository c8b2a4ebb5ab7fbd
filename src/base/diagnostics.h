// Every finding of a run, as a record. All messages of the program (the
// flag parser's, the preprocessor's and the main table's) reach the user
// through one `Diagnostics`: it formats a code, drops warnings while
// warnings are off, counts what it keeps, and hands each finding as a
// `Finding` to the sink in force (the console printer, a machine format, a
// language server, a test's collector). A fatal finding is handed on and
// then ends the run by throwing `FatalError`, which unwinds to the driver.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/message_entry.h"
#include "base/suppressions.h"

namespace zs {

/// The line number of a message without a position.
inline constexpr std::int32_t NO_LINE = -1;
/// Longest formatted message text.
inline constexpr int MESSAGE_TEXT_MAX = 199;

/// Where a message stands: the file as messages name it (its name part, at
/// most 13 characters), the file as the host opened it, and the line.
/// `NO_LINE` makes a message unpositioned whatever the file.
struct Position {
    std::string_view file_name;
    std::string_view host_path;
    std::int32_t line = NO_LINE;
};

/// One finding as the sinks receive it.
struct Finding {
    std::uint16_t severity = SEVERITY_ERROR;
    /// The code of its table: 1 to 203 (main), -10002 to -10016 (flags),
    /// -10100 to -10134 (preprocessor).
    int code = 0;
    std::string file_name;  ///< as the console prints it; empty when unpositioned
    std::string host_path;  ///< the file as opened; may be empty
    std::int32_t line = NO_LINE;
    std::string text;
    bool positioned() const { return line != NO_LINE; }
};

/// Receives the findings that are kept, in the order they are made.
class FindingSink {
  public:
    virtual ~FindingSink() = default;
    virtual void finding(const Finding& f) = 0;
};

/// The form in which the flag parser and the preprocessor hand over a
/// message they have formatted themselves.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void message(int code, int severity, const Position& at, std::string_view text) = 0;
};

/// Thrown after a fatal finding has been delivered; the run ends with
/// status 2 where it is caught.
struct FatalError {};

/// A formatted message and its severity.
struct FormattedMessage {
    std::string text;
    std::uint16_t severity;
};

/// The main message table, ended by a row of code 0.
extern const MessageEntry main_messages[];

/// Formats `code` from `table` printf-style with the arguments (at most
/// 199 characters); a code without a row gives "Error %d occurred: no
/// message available" with severity 3.
FormattedMessage diag_format(const MessageEntry* table, int code, ...);
FormattedMessage diag_vformat(const MessageEntry* table, int code, va_list args);

/// The findings of one run: filter, counters and the sink.
class Diagnostics : public MessageSink {
  public:
    /// `warnings_enabled` is read at each warning (flags may switch it on
    /// and off while a run reads its lists).
    explicit Diagnostics(const std::int16_t& warnings_enabled, FindingSink* sink = nullptr)
        : warnings_enabled_(warnings_enabled), sink_(sink) {}

    /// Where kept findings go; null drops them (they are still counted).
    void set_sink(FindingSink* sink) { sink_ = sink; }
    FindingSink* sink() const { return sink_; }

    /// Reports a main-table code at a position; arguments as the message's
    /// conversions (numbers and C strings).
    template <typename... Args>
    void report(int code, const Position& at, Args... args) {
        report_at(&at, code, args...);
    }
    void vreport(int code, const Position& at, va_list args);
    /// Hands on a finished message: the flag parser's and the
    /// preprocessor's way in.
    void message(int code, int severity, const Position& at, std::string_view text) override;

    /// What silences warnings before they are counted (--ignore, comments).
    Suppressions& suppressions() { return suppressions_; }
    /// A "zelscan:" comment (see `Suppressions::comment`); a code it cannot
    /// take is warned of at the comment: 112 for an error, 113 for an
    /// unknown code.
    void zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                         std::int32_t first_line);

    /// Errors (fatal ones included) and warnings kept so far; wide so that
    /// they can never wrap.
    std::uint32_t error_count = 0;
    std::uint32_t warning_count = 0;

  private:
    // The C-variadic form behind `report`: the last named parameter must be
    // one that `va_start` may follow.
    void report_at(const Position* at, int code, ...);

    const std::int16_t& warnings_enabled_;
    FindingSink* sink_;
    Suppressions suppressions_;
};

}  // namespace zs
