// Silencing (see suppressions.h).
#include "base/suppressions.h"

#include <algorithm>
#include <optional>

#include "base/diagnostics.h"
#include "base/message_code.h"
#include "base/message_codes.h"
#include "platform/dos_path.h"

namespace zs {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool holds(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

namespace {
// Without other tables, the codes of the main table.
constexpr const MessageEntry* MAIN_TABLE_ONLY[] = {main_messages};
}  // namespace

Suppressions::Suppressions() : tables_(MAIN_TABLE_ONLY) {}

// Rule: the words after "zelscan:" are read one by one; "disable=" takes a
// list of codes parted by commas, any other word is left alone, so the text
// is an ordinary comment unless it says what this reads. Codes are taken in
// any letter case; each is checked against the tables before it counts.
std::vector<CommentProblem> Suppressions::comment(const Position& at, std::string_view text,
                                                  CommentScope scope, std::int32_t first_line) {
    std::vector<CommentProblem> problems;
    constexpr std::string_view PREFIX = "zelscan:";
    if (text.size() < PREFIX.size() || !plat_name_equal(text.substr(0, PREFIX.size()), PREFIX))
        return problems;
    text.remove_prefix(PREFIX.size());
    // The passes read every source more than once: a comment counts once.
    FileRules& rules = files_[std::string(at.host_path)];
    if (std::find(rules.comments.begin(), rules.comments.end(), at.line) != rules.comments.end())
        return problems;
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
        if (word.size() < DISABLE.size() ||
            !plat_name_equal(word.substr(0, DISABLE.size()), DISABLE))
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
                problems.push_back({MSG_UNKNOWN_DISABLED_CODE, item});
            else if (row->severity != SEVERITY_WARNING)
                problems.push_back({MSG_ERROR_NOT_DISABLED, msg_code_text(row->code)});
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
    return problems;
}

void Suppressions::next_statement(const Position& at, std::int32_t first_line) {
    auto it = files_.find(std::string(at.host_path));
    if (it == files_.end())
        return;
    for (int code : it->second.pending)
        it->second.lines.push_back({code, first_line, at.line});
    it->second.pending.clear();
}

bool Suppressions::silenced(int code, const Position& at) const {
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
