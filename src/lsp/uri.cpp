// File URIs (see uri.h).
#include "lsp/uri.h"

#include "base/text.h"
#include "platform/dos_path.h"

namespace zs {

namespace {

int hex_value(char c) {
    if (is_digit(c))
        return c - '0';
    const char u = to_upper(c);
    return u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
}

bool has_drive(std::string_view path) {
    return path.size() >= 2 && is_alpha(path[0]) && path[1] == ':';
}

}  // namespace

std::optional<std::string> lsp_path_of_uri(std::string_view uri) {
    constexpr std::string_view SCHEME = "file://";
    if (uri.size() < SCHEME.size())
        return std::nullopt;
    if (!plat_name_equal(uri.substr(0, SCHEME.size()), SCHEME))
        return std::nullopt;
    std::string_view rest = uri.substr(SCHEME.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view authority = rest.substr(0, slash);
    if (!authority.empty() && authority != "localhost")
        return std::nullopt;
    rest = rest.substr(slash);
    const std::size_t end = rest.find_first_of("?#");
    rest = rest.substr(0, end);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || hex_value(rest[i + 1]) < 0 || hex_value(rest[i + 2]) < 0)
            return std::nullopt;
        path += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
        i += 2;
    }
    if (path.size() >= 3 && path[0] == '/' && has_drive(std::string_view(path).substr(1)))
        path.erase(0, 1);
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

}  // namespace zs
