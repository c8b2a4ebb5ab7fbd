// The words of a ZEL line (see zel_line.h).
#include "lsp/zel_line.h"

#include "base/text.h"

namespace zs {

namespace {

bool name_char(char c) {
    return is_alnum(c) || c == '%' || c == '$' || c == '&' || c == '.' || c == ':';
}

}  // namespace

std::vector<ZelWord> lsp_zel_words(std::string_view line) {
    std::vector<ZelWord> words;
    std::size_t p = 0;
    while (p < line.size() && is_space(line[p]))
        ++p;
    if (p < line.size() && line[p] == '#')
        return words;
    while (p < line.size()) {
        const char c = line[p];
        if (c == '"') {
            const std::size_t close = line.find('"', p + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
            const std::size_t inner_end = close == std::string_view::npos ? line.size() : close;
            words.push_back(
                {ZelWordKind::String, p, end, std::string(line.substr(p + 1, inner_end - p - 1))});
            p = end;
        } else if (c == '/' && p + 1 < line.size() && line[p + 1] == '*') {
            const std::size_t close = line.find("*/", p + 2);
            if (close == std::string_view::npos)
                break;
            p = close + 2;
        } else if (is_alpha(c)) {
            const std::size_t begin = p;
            while (p < line.size() && name_char(line[p]))
                ++p;
            std::string text(line.substr(begin, p - begin));
            txt_upper(text);
            if (text == "REM")
                break;
            ZelWordKind kind = ZelWordKind::Name;
            if (text.size() > 2 && text.compare(text.size() - 2, 2, "::") == 0)
                kind = ZelWordKind::Label;
            else if (text.back() == ':')
                kind = ZelWordKind::ProcedureName;
            words.push_back({kind, begin, p, std::move(text)});
        } else if (is_digit(c) || (c == '.' && p + 1 < line.size() && is_digit(line[p + 1]))) {
            while (p < line.size() &&
                   (is_alnum(line[p]) || line[p] == '.' ||
                    ((line[p] == '+' || line[p] == '-') && to_upper(line[p - 1]) == 'E')))
                ++p;
        } else if (c == '%') {
            p += 2;  // a character constant: the character after it
        } else if (c == '$' || c == '&') {
            ++p;
            while (p < line.size() && is_alnum(line[p]))
                ++p;
        } else {
            ++p;
        }
    }
    return words;
}

const ZelWord* lsp_zel_word_at(const std::vector<ZelWord>& words, std::size_t byte) {
    const ZelWord* before = nullptr;
    for (const ZelWord& w : words) {
        if (w.begin <= byte && byte < w.end)
            return &w;
        if (w.end == byte)
            before = &w;
    }
    return before;
}

}  // namespace zs
