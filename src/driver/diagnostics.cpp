// Formatting, filtering, counting and printing of every message. A message
// is one console line: "Word file line: text" or "Word: text"; a fatal
// message is followed by an empty line and ends the run with status 2.
#include "driver/diagnostics.h"

#include <cstdio>

#include "options/settings.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs {

std::uint32_t error_count = 0;
std::uint32_t warning_count = 0;

namespace {

DiagStream diag_stream = DiagStream::Out;

void emit(std::string_view bytes) {
    if (diag_stream == DiagStream::Out)
        host().write_out(bytes);
    else
        host().write_err(bytes);
}

std::string format_text(const char* format, va_list args) {
    char buffer[MESSAGE_TEXT_MAX + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

// Counts and prints one finished message; a fatal one ends the run.
void deliver(int severity, std::string_view file_name, std::int32_t line, std::string_view text) {
    const char* word;
    if (severity == SEVERITY_WARNING) {
        if (warnings_enabled == 0)
            return;
        ++warning_count;
        word = "Warning";
    } else {
        ++error_count;
        word = "Error";
    }
    std::string out(word);
    if (line == NO_LINE) {
        out += ": ";
    } else {
        out += ' ';
        out += file_name;
        out += ' ';
        out += std::to_string(line);
        out += ": ";
    }
    out += text;
    out += '\n';
    if (severity == SEVERITY_FATAL)
        out += '\n';
    emit(out);
    if (severity == SEVERITY_FATAL)
        plat_exit(2);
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

void diag_report(int code, const Preprocessor* pp, ...) {
    va_list args;
    va_start(args, pp);
    FormattedMessage message = diag_vformat(main_messages, code, args);
    va_end(args);
    std::string name;
    std::int32_t line = NO_LINE;
    if (pp != nullptr) {
        std::string directory;
        pp_current_position(pp, directory, name, line);
        if (name.size() > 13)
            name.resize(13);
    }
    deliver(message.severity, name, line, message.text);
}

void diag_report_at(int code, std::string_view file_name, std::int32_t line, ...) {
    va_list args;
    va_start(args, line);
    FormattedMessage message = diag_vformat(main_messages, code, args);
    va_end(args);
    deliver(message.severity, file_name, line, message.text);
}

void diag_callback(int /*code*/, int severity, std::string_view file_name, std::int32_t line,
                   std::string_view text) {
    deliver(severity, file_name, line, text);
}

void diag_set_stream(DiagStream stream) {
    diag_stream = stream;
}

void diag_reset() {
    error_count = 0;
    warning_count = 0;
    diag_stream = DiagStream::Out;
}

}  // namespace zs
