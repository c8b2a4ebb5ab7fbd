// The one token reader of the preprocessor. Every text the preprocessor
// has to understand (names and parameter lists of #define, #undef and
// #ifdef, the circularity test, expansion, #if numbers) is split by
// `pp_scan_token` into C-like tokens. It keeps no state between calls.
#pragma once

#include <array>

#include "base/text.h"

namespace zs {

/// The kind of a token.
enum PpToken : int {
    PP_TOKEN_TOO_LONG = -1,    ///< longer than the limit; cut
    PP_TOKEN_IDENT = 0,        ///< letter or '_', then letters, digits, '_'
    PP_TOKEN_STRING = 1,       ///< a string with both quotes
    PP_TOKEN_PARAM = 2,        ///< parameter mark: two PARAM_MARK bytes and two (or six) more
    PP_TOKEN_NUMBER = 3,       ///< decimal, 0-octal or 0x-hexadecimal digits
    PP_TOKEN_PASTE = 4,        ///< "##"
    PP_TOKEN_SPACE = 5,        ///< a run of white space
    PP_TOKEN_OPEN_STRING = 6,  ///< a string without its closing quote
    PP_TOKEN_OTHER = 7,        ///< any other single character (empty at the end)
};

/// The byte that begins a parameter mark (twice) and occurs in no other role.
inline constexpr char PARAM_MARK = 0x03;
/// Bytes in a parameter mark.
inline constexpr int PARAM_MARK_SIZE = 4;
/// As the fourth byte of a mark: the call level follows in four more bytes
/// (a level that one byte cannot carry, see macro_expand.h).
inline constexpr char PARAM_WIDE = 0x04;
/// Bytes in a mark of a wide call level.
inline constexpr int PARAM_WIDE_SIZE = 8;
/// The limit with which names and #if numbers are read.
inline constexpr int PP_NAME_LIMIT = 32;

/// White space of a token: blank, tab, line feed, vertical tab, carriage
/// return. The form feed is a character of its own.
constexpr bool pp_is_token_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r';
}

/// An octal digit.
inline bool pp_is_octal(char c) {
    return c >= '0' && c <= '7';
}
/// A character of an identifier after its first: letter, digit or '_'.
inline bool pp_is_ident_char(char c) {
    return is_alnum(c) || c == '_';
}
/// Where the identifier whose first character is at `p` ends.
inline const char* pp_ident_end(const char* p) {
    ++p;
    while (pp_is_ident_char(*p))
        ++p;
    return p;
}
/// Where the number whose first character (a digit) is at `p` ends: 0x and
/// hexadecimal digits, 0 and octal digits, or decimal digits, so "08" is
/// two numbers and the letters after "1E" an identifier of their own.
inline const char* pp_number_end(const char* p) {
    const char* end = p + 1;
    if (p[0] == '0' && p[1] == 'x') {
        end = p + 2;
        while (is_xdigit(*end))
            ++end;
    } else if (p[0] == '0') {
        while (pp_is_octal(*end))
            ++end;
    } else {
        while (is_digit(*end))
            ++end;
    }
    return end;
}

namespace detail {
constexpr std::array<bool, 256> make_plain_chars() {
    std::array<bool, 256> plain{};
    for (int c = 1; c < 256; ++c) {
        bool word =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool space = pp_is_token_space(static_cast<char>(c));
        bool starts_other = c == PARAM_MARK || c == '#' || c == '"' || c == '\'';
        plain[c] = !word && !space && !starts_other;
    }
    return plain;
}
inline constexpr std::array<bool, 256> PLAIN_CHARS = make_plain_chars();
constexpr std::array<bool, 256> make_plain_or_space_chars() {
    std::array<bool, 256> chars = make_plain_chars();
    for (int c = 1; c < 256; ++c)
        chars[c] = chars[c] || pp_is_token_space(static_cast<char>(c));
    return chars;
}
inline constexpr std::array<bool, 256> PLAIN_OR_SPACE_CHARS = make_plain_or_space_chars();
}  // namespace detail

/// Whether `c` is always read as a PP_TOKEN_OTHER of that one character,
/// whatever follows it and whatever the options (punctuation, bytes from
/// 0x80, the form feed), so a caller may copy it without reading a token.
inline bool pp_is_plain_char(char c) {
    return detail::PLAIN_CHARS[static_cast<unsigned char>(c)];
}
/// The characters that expansion copies as they stand: plain ones, and
/// white space unless `compact` (whose runs shrink to one blank).
inline const std::array<bool, 256>& pp_copied_chars(bool compact) {
    return compact ? detail::PLAIN_CHARS : detail::PLAIN_OR_SPACE_CHARS;
}

/// Reads one token at `pos` into `buffer` (room for limit + 1 bytes): at
/// most `limit` characters and a NUL. `pos` moves past the whole token,
/// also when it was cut (then PP_TOKEN_TOO_LONG). With `compact` a run of
/// white space is copied as its first character; with `c_quotes` a '\''
/// also delimits strings and '\' escapes inside them. When `copied` is
/// given it receives the characters written before the NUL, so a caller
/// that needs the length does not measure the buffer again.
PpToken pp_scan_token(const char*& pos, char* buffer, int limit, bool compact, bool c_quotes,
                      int* copied = nullptr);

}  // namespace zs
