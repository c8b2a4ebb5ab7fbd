// Arguments from a file (see response_file.h).
#include "options/response_file.h"

#include <memory>

#include "base/text.h"
#include "platform/host.h"
#include "platform/text_mode.h"

namespace zs {

std::optional<std::vector<std::string>> cmd_read_response_file(Host& host, std::string_view path) {
    std::unique_ptr<InputFile> file = host.open_read(path);
    if (file == nullptr)
        return std::nullopt;
    const std::shared_ptr<const std::string> text = plat_read_whole(*file);
    if (!file->close() || text == nullptr)
        return std::nullopt;
    std::vector<std::string> words;
    const std::string_view all(*text);
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        end = end == std::string_view::npos ? all.size() : end + 1;
        const std::string_view word = txt_trim(all.substr(start, end - start));
        if (!word.empty() && word[0] != '#')
            words.emplace_back(word);
        start = end;
    }
    return words;
}

}  // namespace zs
