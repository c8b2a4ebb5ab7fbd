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
// Without a branch per character, so that the compiler can take several at
// once: clearing bit 5 of a lower-case letter makes it upper case.
void txt_upper(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const unsigned lower = static_cast<unsigned char>(c - 'a') < 26 ? 0x20u : 0u;
        text[i] = static_cast<char>(c & ~lower);
    }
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
