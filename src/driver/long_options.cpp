// The long options (see long_options.h). Errors use the words of the flag
// parser's messages where one fits ("Unknown flag '--x'").
#include "driver/long_options.h"

#include <string_view>

#include "base/message_code.h"
#include "base/message_entry.h"
#include "base/version.h"
#include "options/response_file.h"
#include "platform/host.h"
#include "reports/message_catalog.h"

namespace zs {

namespace {

enum class Value { None, Optional, Required };

struct OptionRow {
    const char* name;
    Value value;
};

constexpr OptionRow OPTIONS[] = {
    {"--help", Value::None},           {"--version", Value::None},
    {"--list-codes", Value::Optional}, {"--explain", Value::Required},
    {"--format", Value::Required},     {"--output-file", Value::Required},
    {"--ignore", Value::Required},     {"--graph", Value::Required},
    {"--xref", Value::Required},       {"--lsp", Value::None},
    {"--log", Value::Required},
};

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out += text;
    out += '\'';
    return out;
}

// A code text that names a message of the catalog; the error otherwise.
std::string known_code(std::string_view text, int& code) {
    const std::optional<int> parsed = msg_code_parse(text);
    if (!parsed || !msg_catalog_find(*parsed))
        return "Unknown message code " + quoted(text) + " given";
    code = *parsed;
    return {};
}

std::string take_ignored(std::string_view list, LongOptions& options) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        const std::string_view item = list.substr(start, comma - start);
        start = comma + 1;
        if (item.empty())
            continue;
        int code = 0;
        std::string error = known_code(item, code);
        if (!error.empty())
            return error;
        if (msg_catalog_find(code)->severity != SEVERITY_WARNING)
            return "Message " + msg_code_text(code) + " is an error and cannot be ignored";
        options.ignored.push_back(code);
    }
    return {};
}

std::string apply(std::string_view name, std::string_view value, LongOptions& options) {
    if (name == "--help") {
        options.help = true;
    } else if (name == "--version") {
        options.version = true;
    } else if (name == "--list-codes") {
        if (!value.empty() && value != "text" && value != "json")
            return "Invalid list format " + quoted(value) + " given (text or json)";
        options.list_codes = true;
        options.list_codes_json = value == "json";
    } else if (name == "--explain") {
        int code = 0;
        std::string error = known_code(value, code);
        if (!error.empty())
            return error;
        options.explain = msg_code_text(code);
    } else if (name == "--format") {
        const std::optional<FindingFormat> format = fmt_parse_format(value);
        if (!format)
            return "Invalid format " + quoted(value) + " given (text, gcc, json, github or sarif)";
        options.format = *format;
    } else if (name == "--output-file") {
        options.output_file = value;
    } else if (name == "--ignore") {
        return take_ignored(value, options);
    } else if (name == "--graph") {
        options.graph_file = value;
    } else if (name == "--xref") {
        options.xref_file = value;
    } else if (name == "--lsp") {
        options.lsp = true;
    } else if (name == "--log") {
        options.log_file = value;
    }
    return {};
}

}  // namespace

std::string drv_expand_response_files(Host& host, int argc, const char* const* argv,
                                      std::vector<std::string>& storage,
                                      std::vector<const char*>& words) {
    storage.clear();
    for (int i = 0; i < argc; ++i) {
        const std::string_view word(argv[i]);
        if (i == 0 || word.size() < 2 || word[0] != '@') {
            storage.emplace_back(word);
            continue;
        }
        std::optional<std::vector<std::string>> held = cmd_read_response_file(host, word.substr(1));
        if (!held)
            return "Could not open file " + quoted(word.substr(1));
        for (std::string& w : *held)
            storage.push_back(std::move(w));
    }
    words.clear();
    for (const std::string& w : storage)
        words.push_back(w.c_str());
    return {};
}

// Rule: each option once, except --ignore, whose lists add up. Trap: an
// empty value ("--format=") is a missing one.
std::string drv_take_long_options(int argc, const char* const* argv, LongOptions& options,
                                  std::vector<const char*>& rest) {
    std::vector<std::string_view> given;
    for (int i = 0; i < argc; ++i) {
        const std::string_view word(argv[i]);
        if (i == 0 || word.substr(0, 2) != "--") {
            rest.push_back(argv[i]);
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const bool has_value = equals != std::string_view::npos;
        const std::string_view value = has_value ? word.substr(equals + 1) : std::string_view();
        const OptionRow* row = nullptr;
        for (const OptionRow& r : OPTIONS)
            if (name == r.name)
                row = &r;
        if (row == nullptr)
            return "Unknown flag " + quoted(word);
        if (row->value == Value::None && has_value)
            return "Unexpected characters after " + quoted(name) + " flag";
        if (row->value == Value::Required && value.empty())
            return "No text given after " + quoted(name) + " flag";
        if (name != "--ignore") {
            for (std::string_view g : given)
                if (g == name)
                    return "Flag " + quoted(name) + " has already been given";
            given.push_back(name);
        }
        std::string error = apply(name, value, options);
        if (!error.empty())
            return error;
    }
    // The server takes its program from the editor's workspace, its
    // options from the editor: nothing but the log goes with it.
    if (options.lsp) {
        for (std::string_view g : given)
            if (g != "--lsp" && g != "--log")
                return "Flag '--lsp' takes no other flag than '--log'";
        if (rest.size() > 1 || !options.ignored.empty())
            return "Flag '--lsp' takes no other flag than '--log'";
    } else if (!options.log_file.empty()) {
        return "Flag '--log' is given without '--lsp'";
    }
    return {};
}

std::optional<int> drv_answer_text(Host& host, const LongOptions& options, std::string& error) {
    if (options.help)
        return std::nullopt;
    if (options.version) {
        host.write_out(std::string("zelscan ") + ZS_VERSION + "\n" + ZS_LICENCE_LINE + "\n");
        return 0;
    }
    if (options.list_codes) {
        host.write_out(options.list_codes_json ? msg_render_list_json() : msg_render_list());
        return 0;
    }
    if (options.explain.empty())
        return std::nullopt;
    const std::optional<Explanation> x = msg_explanation(options.explain);
    if (!x) {
        error = "No explanation of " + options.explain + " is known";
        return std::nullopt;
    }
    host.write_out(msg_render_explain(*msg_catalog_find(*msg_code_parse(options.explain)), *x));
    return 0;
}

}  // namespace zs
