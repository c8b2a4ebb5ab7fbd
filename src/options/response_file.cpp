// Arguments from a file (see response_file.h).
#include "options/response_file.h"

#include <memory>

#include "base/text.h"
#include "platform/host.h"

namespace zs {

namespace {

// Lines are read in pieces of this size until their end.
constexpr std::size_t PIECE_SIZE = 512;

std::string_view trimmed(std::string_view line) {
    std::size_t start = 0, end = line.size();
    while (start < end && is_space(line[start]))
        ++start;
    while (end > start && is_space(line[end - 1]))
        --end;
    return line.substr(start, end - start);
}

}  // namespace

std::optional<std::vector<std::string>> cmd_read_response_file(Host& host, std::string_view path) {
    std::unique_ptr<InputFile> file = host.open_read(path);
    if (file == nullptr)
        return std::nullopt;
    std::vector<std::string> words;
    std::string line;
    char piece[PIECE_SIZE];
    std::size_t length = 0;
    bool more = true;
    while (more) {
        more = file->read_measured_line(piece, sizeof piece, length);
        if (more)
            line.append(piece, length);
        if (more && (line.empty() || line.back() != '\n'))
            continue;
        const std::string_view word = trimmed(line);
        if (!word.empty() && word[0] != '#')
            words.emplace_back(word);
        line.clear();
    }
    const bool read = !file->failed();
    if (!file->close() || !read)
        return std::nullopt;
    return words;
}

}  // namespace zs
