// Character classes and the small text and path routines that the list
// readers, the preprocessor and the tokenizer share. The classes are those
// of the "C" locale, held in our own table so that bytes 0x80 and above
// (code page 437 text) never reach <cctype> as negative values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zs {

/// Class bits of `char_class`.
enum CharClassBits : std::uint8_t {
    CC_SPACE = 0x01,
    CC_DIGIT = 0x02,
    CC_UPPER = 0x04,
    CC_LOWER = 0x08,
    CC_PUNCT = 0x10,
    CC_CONTROL = 0x20,
};

/// The class bits of every byte value; bytes 0x80 to 0xFF have none.
extern const std::array<std::uint8_t, 256> char_class;

inline bool is_space(char c) {
    return char_class[static_cast<unsigned char>(c)] & CC_SPACE;
}
inline bool is_digit(char c) {
    return char_class[static_cast<unsigned char>(c)] & CC_DIGIT;
}
inline bool is_upper(char c) {
    return char_class[static_cast<unsigned char>(c)] & CC_UPPER;
}
inline bool is_lower(char c) {
    return char_class[static_cast<unsigned char>(c)] & CC_LOWER;
}
inline bool is_alpha(char c) {
    return char_class[static_cast<unsigned char>(c)] & (CC_UPPER | CC_LOWER);
}
inline bool is_alnum(char c) {
    return char_class[static_cast<unsigned char>(c)] & (CC_UPPER | CC_LOWER | CC_DIGIT);
}
inline bool is_xdigit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
/// Upper-cases "a" to "z" only.
inline char to_upper(char c) {
    return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
/// Upper-cases "a" to "z" of a NUL-terminated text in place.
void txt_upper(char* text);
void txt_upper(std::string& text);
/// Upper-cases "a" to "z" of the first `length` characters of `text`.
void txt_upper(char* text, std::size_t length);

/// The first character of `text` that is not of class space (the NUL at
/// the latest).
inline const char* txt_skip_space(const char* text) {
    while (*text != '\0' && is_space(*text))
        ++text;
    return text;
}
inline char* txt_skip_space(char* text) {
    while (*text != '\0' && is_space(*text))
        ++text;
    return text;
}
/// `text` without the space characters at either end.
inline std::string_view txt_trim(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}
/// The first space character of `text`, or its NUL.
const char* txt_skip_word(const char* text);

/// Longest directory part and file-name part that `txt_split_path` keeps.
inline constexpr std::size_t DIR_MAX = 99;
inline constexpr std::size_t FILE_NAME_MAX = 13;
inline constexpr std::size_t PATH_MAX_CHARS = 127;

/// Upper-cases `path` in place and splits it at the last '\' (else the last
/// ':'): the directory (up to and including the separator, at most 99
/// characters) and the name (at most 13).
/// The same on a NUL-terminated path, upper-cased in place.
void txt_split_path(std::string& directory, std::string& name, char* path);
/// Where the name part of a path begins: after its last '\', else after
/// its last ':', else at 0.
std::size_t txt_name_start(std::string_view path);
void txt_split_path(std::string& directory, std::string& name, std::string& path);

/// Appends "." and `extension` when the file-name part of `path` has no
/// dot. Returns -2 (done, or nothing to do) or -1 (the result would be
/// longer than `limit`; `path` unchanged).
int txt_default_extension(std::string& path, std::string_view extension, std::size_t limit);

/// The hash of the hand-made name indexes (FNV-1a, 32 bits).
constexpr std::uint32_t txt_hash_step(std::uint32_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}
constexpr std::uint32_t txt_hash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text)
        h = txt_hash_step(h, c);
    return h;
}

/// Bounded copy: at most `size` - 1 bytes of `src` and a NUL into `dst`.
void txt_copy(char* dst, std::size_t size, std::string_view src);

}  // namespace zs
