// Lines and columns (see text_lines.h).
#include "lsp/text_lines.h"

namespace zs {

namespace {

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The bytes of the character at `at` and its code point: a well-formed
// UTF-8 character (no overlong form, no surrogate, at most U+10FFFF), else
// the single byte standing for itself.
std::size_t character(std::string_view s, std::size_t at, unsigned& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char c = byte(0);
    code_point = c;
    const std::size_t left = s.size() - at;
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    if (n == 0 || left < n || byte(1) < low || byte(1) > high)
        return 1;
    for (std::size_t i = 2; i < n; ++i)
        if (!continuation(byte(i)))
            return 1;
    code_point = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < n; ++i)
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    return n;
}

std::size_t units(std::size_t bytes, unsigned code_point, PositionEncoding encoding) {
    switch (encoding) {
        case PositionEncoding::Utf8:
            return bytes;
        case PositionEncoding::Utf16:
            return code_point >= 0x10000 ? 2 : 1;
        case PositionEncoding::Utf32:
            break;
    }
    return 1;
}

}  // namespace

const char* lsp_encoding_name(PositionEncoding encoding) {
    switch (encoding) {
        case PositionEncoding::Utf8:
            return "utf-8";
        case PositionEncoding::Utf16:
            return "utf-16";
        case PositionEncoding::Utf32:
            break;
    }
    return "utf-32";
}

std::size_t lsp_column_of(std::string_view line, std::size_t byte, PositionEncoding encoding) {
    std::size_t column = 0;
    for (std::size_t at = 0; at < line.size() && at < byte;) {
        unsigned code_point = 0;
        const std::size_t n = character(line, at, code_point);
        column += units(n, code_point, encoding);
        at += n;
    }
    return column;
}

std::size_t lsp_byte_of(std::string_view line, std::size_t column, PositionEncoding encoding) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < line.size();) {
        unsigned code_point = 0;
        const std::size_t n = character(line, at, code_point);
        seen += units(n, code_point, encoding);
        if (seen > column)
            break;
        at += n;
    }
    return at;
}

TextLines::TextLines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        ends_.push_back(i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        starts_.push_back(i + 1);
    }
    ends_.push_back(text.size());
}

std::string_view TextLines::line(std::size_t index) const {
    if (index >= starts_.size())
        return {};
    return text_.substr(starts_[index], ends_[index] - starts_[index]);
}

std::size_t TextLines::offset(std::size_t line, std::size_t column,
                              PositionEncoding encoding) const {
    if (line >= starts_.size())
        return text_.size();
    return starts_[line] + lsp_byte_of(this->line(line), column, encoding);
}

}  // namespace zs
