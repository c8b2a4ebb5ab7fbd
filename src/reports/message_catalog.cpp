// The catalog of messages and their explanations (see message_catalog.h).
#include "reports/message_catalog.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/diagnostics.h"
#include "base/message_code.h"
#include "base/message_entry.h"
#include "base/text.h"
#include "options/flag_parser.h"
#include "preproc/preprocessor.h"

namespace zs {

namespace {

std::vector<CatalogEntry> build_catalog() {
    std::vector<CatalogEntry> entries;
    for (const MessageEntry* table : {main_messages, cmd_messages, pp_messages}) {
        const std::size_t first = entries.size();
        for (const MessageEntry* row = table; row->code != 0; ++row)
            entries.push_back({row->code, msg_code_text(row->code), row->severity, row->text});
        // Code order within a table: ascending main codes, and the flag and
        // preprocessor codes by their last digits.
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
                  [](const CatalogEntry& a, const CatalogEntry& b) {
                      return a.code >= 0 ? a.code < b.code : a.code > b.code;
                  });
    }
    return entries;
}

// A field line: a capitalised word, a colon, then nothing or a blank and text.
bool field_line(std::string_view line, std::string_view& name, std::string_view& rest) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || line[0] < 'A' || line[0] > 'Z')
        return false;
    for (std::size_t i = 1; i < colon; ++i)
        if (line[i] < 'a' || line[i] > 'z')
            return false;
    name = line.substr(0, colon);
    rest = line.substr(colon + 1);
    if (!rest.empty() && rest[0] != ' ')
        return false;
    return true;
}

// Markdown table cells hold no '|' and no line breaks.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string indented(std::string_view lines, std::string_view indent) {
    std::string out;
    std::size_t start = 0;
    while (start <= lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string_view::npos)
            end = lines.size();
        std::string_view line = lines.substr(start, end - start);
        if (!line.empty()) {
            out += indent;
            out += line;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

// A paragraph wrapped at 79 columns, `first` written before its first line.
std::string wrapped(std::string_view first, std::string_view text) {
    constexpr std::size_t WIDTH = 79;
    std::string out(first);
    std::size_t column = out.size();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        if (column > 0 && column + 1 + word.size() > WIDTH) {
            out += '\n';
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out + "\n";
}

// A line of scdoc text: the characters scdoc takes as formatting or
// escapes are escaped, and so is a first character that would begin a
// heading, list, table, comment or indented block there, and the last "+"
// of a closing "++" (a line break).
std::string scdoc_text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '*' || c == '_' ||
            (i == 0 && std::strchr("#-.;|:[]", c) != nullptr) ||
            (c == '+' && i + 1 == text.size() && i > 0 && text[i - 1] == '+'))
            out += '\\';
        out += c;
    }
    return out;
}

// A literal block of scdoc: only the backslash is read there.
std::string scdoc_literal(std::string_view lines) {
    std::string out = "```\n";
    for (char c : lines) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\n```\n";
}

}  // namespace

std::vector<CatalogEntry> msg_catalog() {
    return build_catalog();
}

std::optional<CatalogEntry> msg_catalog_find(int code) {
    for (const MessageEntry* table : {main_messages, cmd_messages, pp_messages})
        for (const MessageEntry* row = table; row->code != 0; ++row)
            if (row->code == code)
                return CatalogEntry{row->code, msg_code_text(row->code), row->severity, row->text};
    return std::nullopt;
}

// Rule: a field runs from its "Name:" line to the next one; its lines after
// the first lose their two-blank indent. Text fields become one line (the
// renderers wrap them); examples keep their lines.
std::optional<Explanation> msg_parse_explanation(std::string_view text) {
    Explanation e;
    std::string* field = nullptr;
    bool seen_meaning = false, seen_why = false, seen_silence = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::string_view name, rest;
        if (field_line(line, name, rest)) {
            if (name == "Meaning")
                field = &e.meaning, seen_meaning = true;
            else if (name == "Why")
                field = &e.why, seen_why = true;
            else if (name == "Wrong")
                field = &e.wrong;
            else if (name == "Right")
                field = &e.right;
            else if (name == "Silence")
                field = &e.silence, seen_silence = true;
            else if (name == "Run")
                field = &e.run;
            else
                return std::nullopt;
            *field = std::string(txt_trim(rest));
            continue;
        }
        if (line.empty()) {
            if (field != nullptr)
                *field += '\n';
            continue;
        }
        if (field == nullptr || line.substr(0, 2) != "  ")
            return std::nullopt;
        // Examples keep their lines; a text field is one paragraph.
        const bool example = field == &e.wrong || field == &e.right;
        if (!field->empty())
            *field += example ? '\n' : ' ';
        *field += line.substr(2);
    }
    if (!seen_meaning || !seen_why || !seen_silence || e.wrong.empty() != e.right.empty())
        return std::nullopt;
    for (std::string* f : {&e.meaning, &e.why, &e.wrong, &e.right, &e.silence, &e.run})
        *f = std::string(txt_trim(*f));
    return e;
}

std::optional<Explanation> msg_explanation(std::string_view code_text) {
    for (const EmbeddedExplanation* row = embedded_explanations; row->code != nullptr; ++row)
        if (code_text == row->code)
            return msg_parse_explanation(row->text);
    return std::nullopt;
}

const char* msg_severity_word(std::uint16_t severity) {
    switch (severity) {
        case SEVERITY_WARNING:
            return "warning";
        case SEVERITY_ERROR:
            return "error";
        default:
            return "fatal";
    }
}

std::string msg_display_text(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        out += *p;
        if (p[0] == '%' && p[1] == '%')
            ++p;
    }
    return out;
}

std::string msg_render_list() {
    std::string out;
    for (const CatalogEntry& e : msg_catalog()) {
        char head[32];
        std::snprintf(head, sizeof head, "%-7s%-8s", e.code_text.c_str(),
                      msg_severity_word(e.severity));
        out += head;
        out += msg_display_text(e.text);
        out += '\n';
    }
    return out;
}

std::string msg_render_list_json() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CatalogEntry& e : msg_catalog())
        list.push_back({{"code", e.code_text},
                        {"severity", msg_severity_word(e.severity)},
                        {"text", msg_display_text(e.text)}});
    return list.dump(2) + "\n";
}

std::string msg_render_explain(const CatalogEntry& entry, const Explanation& x) {
    std::string out = entry.code_text + " (" + msg_severity_word(entry.severity) +
                      "): " + msg_display_text(entry.text) + "\n\n";
    out += wrapped("", x.meaning) + "\n" + wrapped("Why it matters:", x.why);
    if (!x.wrong.empty()) {
        out += "\nWrong:\n" + indented(x.wrong, "    ");
        out += "Right:\n" + indented(x.right, "    ");
    }
    out += '\n';
    out += wrapped("To silence it:", x.silence);
    return out;
}

std::string msg_render_markdown() {
    const struct {
        MessageTable table;
        const char* title;
    } sections[] = {
        {MessageTable::Main, "Main messages"},
        {MessageTable::Flags, "Flag messages (all unpositioned)"},
        {MessageTable::Preprocessor, "Preprocessor messages"},
    };
    const std::vector<CatalogEntry> catalog = msg_catalog();
    std::string out;
    for (const auto& section : sections) {
        out += std::string(out.empty() ? "" : "\n") + section.title + ":\n\n";
        out += "| Code | Severity | Text | Meaning |\n|---|---|---|---|\n";
        for (const CatalogEntry& e : catalog) {
            if (msg_table_of(e.code) != section.table)
                continue;
            const std::optional<Explanation> x = msg_explanation(e.code_text);
            out += "| " + e.code_text + " | " + msg_severity_word(e.severity) + " | `" +
                   cell(msg_display_text(e.text)) + "` | " + (x ? cell(x->meaning) : "") + " |\n";
        }
    }
    return out;
}

// The fields in the order and words of msg_render_explain, so that the page
// and --explain read alike.
std::string msg_render_man_entry(const CatalogEntry& entry, const Explanation& x) {
    std::string out = "## " + entry.code_text + " (" + msg_severity_word(entry.severity) + ")\n\n";
    out += '*';
    out += scdoc_text(msg_display_text(entry.text));
    out += "*\n\n";
    out += scdoc_text(x.meaning) + "\n\n";
    out += scdoc_text("Why it matters: " + x.why) + "\n\n";
    if (!x.wrong.empty()) {
        out += "Wrong:\n\n" + scdoc_literal(x.wrong) + "\n";
        out += "Right:\n\n" + scdoc_literal(x.right) + "\n";
    }
    out += scdoc_text("To silence it: " + x.silence) + "\n\n";
    return out;
}

std::string msg_render_man_page(std::string_view version) {
    std::string out = "zelscan-messages(7) \"ZELSCAN " + std::string(version) +
                      "\" \"ZELSCAN manual\"\n\n"
                      "; Made by the build from the message tables and docs/messages, the\n"
                      "; data of zelscan --list-codes and --explain: do not edit.\n\n";
    out +=
        "# NAME\n\n"
        "zelscan-messages - the messages of zelscan, their codes and what they mean\n\n"
        "# DESCRIPTION\n\n"
        "Every message of *zelscan*(1) has a code that is never renumbered: ZS and the three "
        "digits of a main message (ZS007), ZSF and two digits for a message of the flags (ZSF02 "
        "for -10002), ZSP and three digits for one of the preprocessor (ZSP122 for -10122). The "
        "machine formats of *--format* give the code of every finding; the console lines give "
        "the text alone.\n\n"
        "Each entry below is headed by the code and its severity: a warning, an error, or a "
        "fatal error, which ends the run at once. Then come the text as the message prints it "
        "(%s stands for a name or text, %d for a number, %c for a character) and the "
        "explanation that *zelscan --explain=*_CODE_ prints: what the message means, why it "
        "matters on the machines, a wrong and a right example where one helps, and how to "
        "silence it when it is intended. *zelscan --list-codes* lists the codes with their "
        "texts; this page is made from the same data.\n\n"
        "Only warnings can be silenced: everywhere with *--ignore=*_CODE_[,_CODE_...], or in the "
        "source with a comment *REM zelscan: disable=*_CODE_[,_CODE_...] (see *zelscan*(1)). "
        "Errors decide whether the next phase of the check runs.\n\n";
    const struct {
        MessageTable table;
        const char* title;
    } sections[] = {
        {MessageTable::Main, "MAIN MESSAGES"},
        {MessageTable::Flags, "FLAG MESSAGES"},
        {MessageTable::Preprocessor, "PREPROCESSOR MESSAGES"},
    };
    const std::vector<CatalogEntry> catalog = msg_catalog();
    for (const auto& section : sections) {
        out += std::string("# ") + section.title + "\n\n";
        for (const CatalogEntry& e : catalog) {
            if (msg_table_of(e.code) != section.table)
                continue;
            const std::optional<Explanation> x = msg_explanation(e.code_text);
            out += msg_render_man_entry(e, x ? *x : Explanation{});
        }
    }
    out += "# SEE ALSO\n\n*zelscan*(1)\n";
    return out;
}

}  // namespace zs
