// Formatting, filtering and counting of every message. Printing belongs to
// the sinks; a fatal finding is delivered first and then ends the run.
#include "base/diagnostics.h"

#include <cstdio>

#include "base/message_codes.h"

namespace zs {

namespace {

// The text as formatted, cut to MESSAGE_TEXT_MAX: a NUL byte that a %c
// put into it stays part of it.
std::string format_text(const char* format, va_list args) {
    char buffer[MESSAGE_TEXT_MAX + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return std::string();
    return std::string(buffer, n < MESSAGE_TEXT_MAX ? static_cast<std::size_t>(n)
                                                    : static_cast<std::size_t>(MESSAGE_TEXT_MAX));
}

}  // namespace

FormattedMessage diag_vformat(const MessageEntry* table, int code, va_list args) {
    for (const MessageEntry* row = table; row->code != 0; ++row)
        if (row->code == code)
            return {format_text(row->text, args), row->severity};
    char buffer[MESSAGE_TEXT_MAX + 1];
    std::snprintf(buffer, sizeof buffer, "Error %d occurred: no message available", code);
    return {buffer, SEVERITY_FATAL};
}

FormattedMessage diag_format(const MessageEntry* table, int code, ...) {
    va_list args;
    va_start(args, code);
    FormattedMessage message = diag_vformat(table, code, args);
    va_end(args);
    return message;
}

void Diagnostics::report_at(const Position* at, int code, ...) {
    va_list args;
    va_start(args, code);
    vreport(code, *at, args);
    va_end(args);
}

void Diagnostics::vreport(int code, const Position& at, va_list args) {
    FormattedMessage m = diag_vformat(main_messages, code, args);
    message(code, m.severity, at, m.text);
}

// Warnings are dropped, uncounted, while warnings are off or where they are
// silenced; errors never are.
void Diagnostics::message(int code, int severity, const Position& at, std::string_view text) {
    if (severity == SEVERITY_WARNING) {
        if (warnings_enabled_ == 0 || suppressions_.silenced(code, at))
            return;
        ++warning_count;
    } else {
        ++error_count;
    }
    if (sink_ != nullptr) {
        Finding f;
        f.severity = static_cast<std::uint16_t>(severity);
        f.code = code;
        f.line = at.line;
        if (at.line != NO_LINE) {
            f.file_name = at.file_name;
            f.host_path = at.host_path;
        }
        f.text = text;
        sink_->finding(f);
    }
    if (severity == SEVERITY_FATAL)
        throw FatalError{};
}

void Diagnostics::zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                                  std::int32_t first_line) {
    for (const CommentProblem& p : suppressions_.comment(at, text, scope, first_line))
        report(p.message, at, p.code.c_str());
}

}  // namespace zs
