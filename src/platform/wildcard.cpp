// Wildcard matching (see wildcard.h).
#include "platform/wildcard.h"

#include <algorithm>

#include "platform/dos_path.h"

namespace zs {

// Greedy scan with one backtrack point: on a mismatch, the last '*' takes
// one more character. This is linear in practice and never recurses, so no
// pattern can exhaust the stack.
bool plat_wild_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || plat_upper_char(pattern[p]) == plat_upper_char(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<DirEntry> plat_dir_order(std::vector<DirEntry> matches) {
    std::sort(matches.begin(), matches.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (DirEntry& e : matches)
        e.name = plat_upper(e.name);
    std::stable_sort(matches.begin(), matches.end(),
                     [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return matches;
}

}  // namespace zs
