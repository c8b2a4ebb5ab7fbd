// Code texts (see message_code.h).
#include "base/message_code.h"

#include <cstdio>

#include "base/text.h"

namespace zs {

namespace {

// The number that `digits` decimal digits at the start of `text` give, if
// the text holds exactly those digits.
std::optional<int> exact_digits(std::string_view text, std::size_t digits) {
    if (text.size() != digits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

MessageTable msg_table_of(int code) {
    if (code >= 1 && code <= 999)
        return MessageTable::Main;
    if (code <= -10000 && code >= -10099)
        return MessageTable::Flags;
    if (code <= -10100 && code >= -10199)
        return MessageTable::Preprocessor;
    return MessageTable::Other;
}

std::string msg_code_text(int code) {
    char text[24];
    switch (msg_table_of(code)) {
        case MessageTable::Main:
            std::snprintf(text, sizeof text, "ZS%03d", code);
            break;
        case MessageTable::Flags:
            std::snprintf(text, sizeof text, "ZSF%02d", -code - 10000);
            break;
        case MessageTable::Preprocessor:
            std::snprintf(text, sizeof text, "ZSP%03d", -code - 10000);
            break;
        case MessageTable::Other:
            std::snprintf(text, sizeof text, "ZS%d", code);
            break;
    }
    return text;
}

std::optional<int> msg_code_parse(std::string_view text) {
    if (text.size() < 3 || to_upper(text[0]) != 'Z' || to_upper(text[1]) != 'S')
        return std::nullopt;
    const char kind = to_upper(text[2]);
    if (kind == 'F') {
        auto n = exact_digits(text.substr(3), 2);
        return n ? std::optional<int>(-10000 - *n) : std::nullopt;
    }
    if (kind == 'P') {
        auto n = exact_digits(text.substr(3), 3);
        if (!n || *n < 100)
            return std::nullopt;
        return -10000 - *n;
    }
    auto n = exact_digits(text.substr(2), 3);
    if (!n || *n == 0)
        return std::nullopt;
    return *n;
}

}  // namespace zs
