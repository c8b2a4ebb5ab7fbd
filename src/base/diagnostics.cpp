// Formatting, filtering and counting of every message. Printing belongs to
// the sinks; a fatal finding is delivered first and then ends the run.
#include "base/diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "base/message_code.h"
#include "base/message_codes.h"

namespace zs {

namespace {

std::string format_text(const char* format, va_list args) {
    char buffer[MESSAGE_TEXT_MAX + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool holds(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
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
        if (warnings_enabled_ == 0 || silenced(code, at))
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

// Rule: the words after "zelscan:" are read one by one; "disable=" takes a
// list of codes parted by commas, any other word is left alone, so the text
// is an ordinary comment unless it says what this reads. Codes are taken in
// any letter case; each is checked against the tables before it counts.
void Diagnostics::zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                                  std::int32_t first_line) {
    constexpr std::string_view PREFIX = "zelscan:";
    if (text.size() < PREFIX.size() || !same_letters(text.substr(0, PREFIX.size()), PREFIX))
        return;
    text.remove_prefix(PREFIX.size());
    // The passes read every source more than once: a comment counts once.
    FileRules& rules = files_[std::string(at.host_path)];
    if (std::find(rules.comments.begin(), rules.comments.end(), at.line) != rules.comments.end())
        return;
    rules.comments.push_back(at.line);
    std::vector<int> codes;
    while (!text.empty()) {
        while (!text.empty() && is_blank(text.front()))
            text.remove_prefix(1);
        std::size_t end = 0;
        while (end < text.size() && !is_blank(text[end]))
            ++end;
        std::string_view word = text.substr(0, end);
        text.remove_prefix(end);
        constexpr std::string_view DISABLE = "disable=";
        if (word.size() < DISABLE.size() || !same_letters(word.substr(0, DISABLE.size()), DISABLE))
            continue;
        word.remove_prefix(DISABLE.size());
        while (!word.empty()) {
            const std::size_t comma = std::min(word.find(','), word.size());
            const std::string item(word.substr(0, comma));
            word.remove_prefix(std::min(comma + 1, word.size()));
            if (item.empty())
                continue;
            const std::optional<int> code = msg_code_parse(item);
            const MessageEntry* row = nullptr;
            for (const MessageEntry* table : tables_)
                for (const MessageEntry* r = table; code && r->code != 0 && row == nullptr; ++r)
                    if (r->code == *code)
                        row = r;
            if (row == nullptr)
                report(MSG_UNKNOWN_DISABLED_CODE, at, item.c_str());
            else if (row->severity != SEVERITY_WARNING)
                report(MSG_ERROR_NOT_DISABLED, at, msg_code_text(row->code).c_str());
            else
                codes.push_back(row->code);
        }
    }
    for (int code : codes) {
        switch (scope) {
            case CommentScope::Line:
                rules.lines.push_back({code, first_line, at.line});
                break;
            case CommentScope::NextStatement:
                // Its own line too: a warning may stand there, such as one
                // at the end of a body whose last line the comment is.
                rules.lines.push_back({code, at.line, at.line});
                rules.pending.push_back(code);
                break;
            case CommentScope::File:
                rules.whole_file.push_back(code);
                break;
        }
    }
}

void Diagnostics::next_statement(const Position& at, std::int32_t first_line) {
    auto it = files_.find(std::string(at.host_path));
    if (it == files_.end())
        return;
    for (int code : it->second.pending)
        it->second.lines.push_back({code, first_line, at.line});
    it->second.pending.clear();
}

bool Diagnostics::silenced(int code, const Position& at) const {
    if (!ignored_.empty() && holds(ignored_, code))
        return true;
    if (files_.empty() || at.line == NO_LINE)
        return false;
    auto it = files_.find(std::string(at.host_path));
    if (it == files_.end())
        return false;
    if (holds(it->second.whole_file, code))
        return true;
    for (const LineRule& r : it->second.lines)
        if (r.code == code && at.line >= r.first && at.line <= r.last)
            return true;
    return false;
}

}  // namespace zs
