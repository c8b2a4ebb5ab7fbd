// The flag parser. Each argument is tried against the switch table and then
// the text table; the first row whose name begins the argument wins. A
// problem is reported through the callback when it is found and the parse
// goes on, except after help, too many arguments and too many flags of a
// kind, which end it at once.
#include "options/flag_parser.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "base/number_conversion.h"
#include "platform/host.h"

namespace zs {

// ORDER: the rows after the three internal statuses of flag_parser.h.
const MessageEntry cmd_messages[] = {
    {-10002, SEVERITY_ERROR, "Unknown flag '%s'"},
    {-10003, SEVERITY_ERROR, "Unexpected characters after '%s' flag"},
    {-10004, SEVERITY_ERROR, "Expected + or - after '%s' flag"},
    {-10005, SEVERITY_ERROR, "Could not convert number following '%s' flag"},
    {-10015, SEVERITY_ERROR, "Argument too long"},
    {-10006, SEVERITY_ERROR, "Text following '%s' flag is too long"},
    {-10007, SEVERITY_ERROR, "No text given after '%s' flag"},
    {-10014, SEVERITY_ERROR, "Argument has already been given"},
    {-10008, SEVERITY_ERROR, "Flag '%s' has already been given"},
    {-10009, SEVERITY_ERROR, "A maximum of %d '%s' flags may be given"},
    {-10013, SEVERITY_ERROR, "Too many arguments given"},
    {-10010, SEVERITY_FATAL, "Program error: invalid flag type given for '%s'"},
    {-10012, SEVERITY_FATAL, "Not enough memory to parse command line"},
    {-10016, SEVERITY_ERROR, "Output file '%s' from a list must be in the current folder"},
    {0, 0, nullptr},
};

namespace {

bool starts_with(const char* argument, const char* name) {
    return std::strncmp(argument, name, std::strlen(name)) == 0;
}

// The two table searches (below); each gives CMD_NOT_MATCHED when no row
// matches.
int cmd_apply_switch(const char* argument, const FlagSpec* switches, MessageSink& sink);
int cmd_apply_text(const char* argument, const TextFlagSpec* texts, bool positional,
                   MessageSink& sink);

int parse_argument(const char* argument, std::string_view prefixes, const FlagSpec* switches,
                   const TextFlagSpec* texts, MessageSink& sink) {
    if (*argument == '\0')
        return CMD_OK;
    bool positional = prefixes.find(*argument) == std::string_view::npos;
    int status = cmd_apply_switch(argument, switches, sink);
    if (status == CMD_NOT_MATCHED)
        status = cmd_apply_text(argument, texts, positional, sink);
    if (status == CMD_NOT_MATCHED)
        status = cmd_report(sink, CMD_UNKNOWN_FLAG, argument);
    return status;
}

bool ends_parse(int status) {
    return status == CMD_HELP || status == CMD_TOO_MANY_ARGUMENTS || status == CMD_TOO_MANY_FLAGS;
}

int split_and_parse(std::string_view text, std::string_view prefixes, const FlagSpec* switches,
                    const TextFlagSpec* texts, MessageSink& sink);

// Folds one argument's status into the overall result; true to stop.
bool fold(int status, int& result) {
    if (ends_parse(status)) {
        result = status;
        return true;
    }
    if (status != CMD_OK)
        result = status;
    return false;
}

}  // namespace

int cmd_report(MessageSink& sink, int code, ...) {
    va_list args;
    va_start(args, code);
    FormattedMessage message = diag_vformat(cmd_messages, code, args);
    va_end(args);
    sink.message(code, message.severity, Position{}, message.text);
    return code;
}

namespace {

// An exhausted heap anywhere in a parse is the parser's own fatal message.
template <typename Body>
int guarded(MessageSink& sink, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return cmd_report(sink, CMD_NO_MEMORY);
    }
}

}  // namespace

int cmd_parse_args(int argc, const char* const* argv, std::string_view prefixes,
                   const FlagSpec* switches, const TextFlagSpec* texts, MessageSink& sink) {
    return guarded(sink, [&] {
        int result = CMD_OK;
        for (int i = 1; i < argc; ++i)
            if (fold(parse_argument(argv[i], prefixes, switches, texts, sink), result))
                break;
        return result;
    });
}

int cmd_parse_string(std::string_view text, std::string_view prefixes, const FlagSpec* switches,
                     const TextFlagSpec* texts, MessageSink& sink) {
    return guarded(sink, [&] { return split_and_parse(text, prefixes, switches, texts, sink); });
}

namespace {

// Only the first 200 characters are split, at blanks, tabs and newlines;
// runs of separators give no empty argument.
int split_and_parse(std::string_view text, std::string_view prefixes, const FlagSpec* switches,
                    const TextFlagSpec* texts, MessageSink& sink) {
    std::string work(text.substr(0, CMD_SPLIT_MAX));
    int result = CMD_OK;
    std::size_t pos = 0;
    while (pos < work.size()) {
        std::size_t start = work.find_first_not_of(" \t\n", pos);
        if (start == std::string::npos)
            break;
        std::size_t end = work.find_first_of(" \t\n", start);
        if (end == std::string::npos)
            end = work.size();
        std::string argument = work.substr(start, end - start);
        pos = end;
        if (fold(parse_argument(argument.c_str(), prefixes, switches, texts, sink), result))
            break;
    }
    return result;
}

}  // namespace

int cmd_parse_env(Host& host, const char* variable, std::string_view prefixes,
                  const FlagSpec* switches, const TextFlagSpec* texts, MessageSink& sink) {
    return guarded(sink, [&] {
        std::optional<std::string> value = host.get_env(variable);
        if (!value)
            return CMD_OK;
        return split_and_parse(*value, prefixes, switches, texts, sink);
    });
}

namespace {

// The first row whose name begins the argument is the match; types 1 to 3
// allow no further characters and type 4 one ("+" or "-").
int cmd_apply_switch(const char* argument, const FlagSpec* switches, MessageSink& sink) {
    if (switches == nullptr)
        return CMD_NOT_MATCHED;
    const FlagSpec* row = switches;
    while (row->type != FLAG_END && !starts_with(argument, row->name))
        ++row;
    if (row->type == FLAG_END)
        return CMD_NOT_MATCHED;
    const char* rest = argument + std::strlen(row->name);
    std::size_t rest_length = std::strlen(rest);
    if ((row->type >= FLAG_TOGGLE && row->type <= FLAG_SET_ALT && rest_length > 0) ||
        (row->type == FLAG_PLUS_MINUS && rest_length > 1))
        return cmd_report(sink, CMD_TRAILING_CHARS, row->name);
    auto* target16 = static_cast<std::int16_t*>(row->target);
    switch (row->type) {
        case FLAG_TOGGLE:
            *target16 = static_cast<std::int16_t>(
                *target16 == static_cast<std::int16_t>(row->first) ? row->second : row->first);
            break;
        case FLAG_SET:
            *target16 = static_cast<std::int16_t>(row->first);
            break;
        case FLAG_SET_ALT:
            *target16 = static_cast<std::int16_t>(row->second);
            break;
        case FLAG_PLUS_MINUS:
            if (*rest == '\0' || *rest == '+')
                *target16 = static_cast<std::int16_t>(row->first);
            else if (*rest == '-')
                *target16 = static_cast<std::int16_t>(row->second);
            else
                return cmd_report(sink, CMD_EXPECTED_PLUS_MINUS, row->name);
            break;
        case FLAG_INT16:
        case FLAG_INT32: {
            int base = 10;
            if (rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') && rest[2] != '\0') {
                rest += 2;
                base = 16;
            }
            const char* end =
                row->type == FLAG_INT16
                    ? txt_parse_int16(rest, target16, base)
                    : txt_parse_int32(rest, static_cast<std::int32_t*>(row->target), base);
            if (end == nullptr)
                return cmd_report(sink, CMD_BAD_NUMBER, row->name);
            break;
        }
        case FLAG_HELP:
            return CMD_HELP;
        default:
            return cmd_report(sink, CMD_BAD_FLAG_TYPE, row->name);
    }
    return CMD_OK;
}

int cmd_apply_text(const char* argument, const TextFlagSpec* texts, bool positional,
                   MessageSink& sink) {
    if (texts == nullptr)
        return CMD_NOT_MATCHED;
    const TextFlagSpec* row = texts;
    for (; row->max_count != 0; ++row) {
        bool is_positional_row = row->name[0] == '\0';
        if (is_positional_row && !positional)
            continue;
        if (starts_with(argument, row->name))
            break;
    }
    if (row->max_count == 0)
        return CMD_NOT_MATCHED;
    bool is_positional_row = row->name[0] == '\0';
    const char* text = argument + std::strlen(row->name);
    if (std::strlen(text) >= row->max_length)
        return is_positional_row ? cmd_report(sink, CMD_ARGUMENT_TOO_LONG)
                                 : cmd_report(sink, CMD_TEXT_TOO_LONG, row->name);
    if (*text == '\0')
        return cmd_report(sink, CMD_NO_TEXT, argument);
    if (row->max_count > 0) {
        if (row->list->size() >= static_cast<std::size_t>(row->max_count))
            return is_positional_row ? cmd_report(sink, CMD_TOO_MANY_ARGUMENTS)
                                     : cmd_report(sink, CMD_TOO_MANY_FLAGS,
                                                  static_cast<int>(row->max_count), row->name);
        row->list->emplace_back(text);
    } else if (row->max_count == TEXT_REPLACE) {
        *row->single = text;
    } else if (row->max_count == TEXT_ONCE) {
        if (!row->single->empty())
            return is_positional_row ? cmd_report(sink, CMD_ARGUMENT_GIVEN)
                                     : cmd_report(sink, CMD_FLAG_GIVEN, row->name);
        *row->single = text;
    } else {
        return cmd_report(sink, CMD_BAD_FLAG_TYPE, row->name);
    }
    return CMD_OK;
}

}  // namespace

}  // namespace zs
