// Tokens are found by their first character; the reader measures the whole
// token first and copies only what the limit allows, so a caller never
// sees the rest of a long token as a token of its own. A parameter mark is
// four bytes (eight with a wide call level) unless the text ends inside
// it: the reader never steps over the terminating NUL.
#include "preproc/token_reader.h"

#include <cstring>

#include "base/text.h"

namespace zs {

namespace {

constexpr int SHORT_TOKEN = 16;

// End of a string that starts with `quote` at `p`: just after the closing
// quote, or at the NUL (then `open` is set).
const char* string_end(const char* p, char quote, bool c_quotes, bool& open) {
    ++p;
    while (*p != '\0' && *p != quote) {
        if (c_quotes && *p == '\\' && p[1] != '\0')
            ++p;
        ++p;
    }
    open = *p == '\0';
    return open ? p : p + 1;
}

}  // namespace

PpToken pp_scan_token(const char*& pos, char* buffer, int limit, bool compact, bool c_quotes,
                      int* copied) {
    const char* start = pos;
    const char* end = start;
    PpToken kind = PP_TOKEN_OTHER;
    const char c = *start;
    const auto uc = static_cast<unsigned char>(c);
    int copy_max = -1;  // characters to copy if not the whole token

    if (c == '\0') {
        buffer[0] = '\0';
        if (copied != nullptr)
            *copied = 0;
        return PP_TOKEN_OTHER;
    }
    if (uc >= 0x80 || c == '\f') {
        end = start + 1;
    } else if (pp_is_token_space(c)) {
        kind = PP_TOKEN_SPACE;
        while (pp_is_token_space(*end))
            ++end;
        if (compact)
            copy_max = 1;
    } else if (is_alpha(c) || c == '_') {
        kind = PP_TOKEN_IDENT;
        end = pp_ident_end(start);
    } else if (is_digit(c)) {
        kind = PP_TOKEN_NUMBER;
        end = pp_number_end(start);
    } else if (c == PARAM_MARK && start[1] == PARAM_MARK) {
        kind = PP_TOKEN_PARAM;
        end = start + 2;
        for (int i = 2; i < PARAM_MARK_SIZE && *end != '\0'; ++i)
            ++end;
        if (end - start == PARAM_MARK_SIZE && start[3] == PARAM_WIDE)
            for (int i = PARAM_MARK_SIZE; i < PARAM_WIDE_SIZE && *end != '\0'; ++i)
                ++end;
    } else if (c == '#' && start[1] == '#') {
        kind = PP_TOKEN_PASTE;
        end = start + 2;
    } else if (c == '"' || (c == '\'' && c_quotes)) {
        bool open = false;
        end = string_end(start, c, c_quotes, open);
        kind = open ? PP_TOKEN_OPEN_STRING : PP_TOKEN_STRING;
    } else {
        end = start + 1;
    }

    pos = end;
    auto length = static_cast<int>(end - start);
    int copy = copy_max >= 0 && copy_max < length ? copy_max : length;
    if (copy > limit) {
        copy = limit < 0 ? 0 : limit;
        kind = PP_TOKEN_TOO_LONG;
    }
    // Nearly every token is a few characters long, for which a plain loop
    // costs less than a call of the library's copy.
    if (copy <= SHORT_TOKEN)
        for (int i = 0; i < copy; ++i)
            buffer[i] = start[i];
    else
        std::memcpy(buffer, start, static_cast<std::size_t>(copy));
    buffer[copy] = '\0';
    if (copied != nullptr)
        *copied = copy;
    return kind;
}

}  // namespace zs
