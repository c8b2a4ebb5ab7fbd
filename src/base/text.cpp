// Character classes of the "C" locale as our own table, and the small text
// and path routines built on them.
#include "base/text.h"

#include <algorithm>
#include <cstring>

namespace zs {

namespace {

constexpr std::uint8_t class_of(int c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return CC_SPACE | (c == ' ' ? 0 : CC_CONTROL);
    if (c >= '0' && c <= '9')
        return CC_DIGIT;
    if (c >= 'A' && c <= 'Z')
        return CC_UPPER;
    if (c >= 'a' && c <= 'z')
        return CC_LOWER;
    if (c >= 0x21 && c <= 0x7E)
        return CC_PUNCT;
    if (c < 0x20 || c == 0x7F)
        return CC_CONTROL;
    return 0;
}

constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> bits{};
    for (int c = 0; c < 256; ++c)
        bits[c] = class_of(c);
    return bits;
}

}  // namespace

constinit const std::array<std::uint8_t, 256> char_class = make_classes();

void txt_upper(char* text) {
    for (; *text != '\0'; ++text)
        *text = to_upper(*text);
}

// Over a known length the loop has no NUL test, so the compiler can work
// on many characters at once.
// Eight characters at a time: in each byte below 0x80, adding 0x80 - 'a'
// sets the top bit from 'a' on and adding 0x80 - 'z' - 1 from past 'z', so
// the bytes with the first and not the second are the lower-case letters,
// whose bit 5 is then cleared. Bytes of 0x80 and above are left alone.
void txt_upper(char* text, std::size_t length) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t tops = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text + i, 8);
        const std::uint64_t low7 = x & ~tops;
        const std::uint64_t from_a = low7 + (0x80 - 'a') * ones;
        const std::uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;
        const std::uint64_t lower = from_a & ~past_z & ~x & tops;
        x ^= lower >> 2;
        std::memcpy(text + i, &x, 8);
    }
    for (; i < length; ++i)
        text[i] = to_upper(text[i]);
}

void txt_upper(std::string& text) {
    for (char& c : text)
        c = to_upper(c);
}

const char* txt_skip_word(const char* text) {
    while (*text != '\0' && !is_space(*text))
        ++text;
    return text;
}

// The separator is the last '\', or failing that the last ':'; the name is
// cut to 13 characters and the directory (separator included) to 99.
void txt_split_path(std::string& directory, std::string& name, std::string& path) {
    txt_upper(path);
    const std::size_t start = txt_name_start(path);
    directory = path.substr(0, std::min(start, DIR_MAX));
    name = path.substr(start, FILE_NAME_MAX);
}

void txt_split_path(std::string& directory, std::string& name, char* path) {
    txt_upper(path);
    std::string copy(path);
    txt_split_path(directory, name, copy);
}

std::size_t txt_name_start(std::string_view path) {
    std::size_t sep = path.rfind('\\');
    if (sep == std::string_view::npos)
        sep = path.rfind(':');
    return sep == std::string_view::npos ? 0 : sep + 1;
}

int txt_default_extension(std::string& path, std::string_view extension, std::size_t limit) {
    std::size_t sep = path.rfind('\\');
    std::size_t name_start = sep == std::string::npos ? 0 : sep + 1;
    if (path.find('.', name_start) != std::string::npos)
        return -2;
    if (path.size() + 1 + extension.size() > limit)
        return -1;
    path += '.';
    path += extension;
    return -2;
}

void txt_copy(char* dst, std::size_t size, std::string_view src) {
    if (size == 0)
        return;
    std::size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace zs
