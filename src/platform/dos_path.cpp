// DOS path splitting and the case-insensitive lookup (see dos_path.h).
#include "platform/dos_path.h"

#include <algorithm>

namespace zs {

bool plat_is_separator(char c) {
    return c == '\\' || c == '/';
}

bool plat_has_drive(std::string_view path) {
    if (path.size() < 2 || path[1] != ':')
        return false;
    char c = plat_upper_char(path[0]);
    return c >= 'A' && c <= 'Z';
}

char plat_upper_char(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string plat_upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = plat_upper_char(c);
    return r;
}

bool plat_name_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (plat_upper_char(a[i]) != plat_upper_char(b[i]))
            return false;
    return true;
}

DosPath plat_dos_split(std::string_view path) {
    DosPath r;
    if (plat_has_drive(path))
        path.remove_prefix(2);
    r.absolute = !path.empty() && plat_is_separator(path[0]);
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && plat_is_separator(path[i]))
            ++i;
        std::size_t start = i;
        while (i < path.size() && !plat_is_separator(path[i]))
            ++i;
        if (i > start)
            r.parts.emplace_back(path.substr(start, i - start));
    }
    return r;
}

void plat_dos_split_name(std::string_view path, std::string_view& dir, std::string_view& name) {
    std::size_t cut = plat_has_drive(path) ? 2 : 0;
    for (std::size_t i = cut; i < path.size(); ++i)
        if (plat_is_separator(path[i]))
            cut = i + 1;
    dir = path.substr(0, cut);
    name = path.substr(cut);
}

DosResolver::DosResolver(char separator, ExistsFn exists, ListFn list)
    : sep_(separator), exists_(std::move(exists)), list_(std::move(list)) {}

std::string DosResolver::child(const std::string& dir, const std::string& name) const {
    if (dir.empty())
        return name;
    if (dir.size() == 1 && dir[0] == sep_)
        return dir + name;
    return dir + sep_ + name;
}

std::string DosResolver::parent_of(const std::string& host_path) const {
    std::size_t at = host_path.rfind(sep_);
    if (at == std::string::npos)
        return "";
    if (at == 0)
        return std::string(1, sep_);
    return host_path.substr(0, at);
}

void DosResolver::invalidate(const std::string& host_dir) {
    cache_.erase(host_dir);
}

void DosResolver::invalidate_all() {
    cache_.clear();
}

void DosResolver::refresh(const std::string& host_path) {
    const std::string dir = parent_of(host_path);
    auto it = cache_.find(dir);
    if (it == cache_.end() || !it->second)
        return;
    Listing& l = *it->second;
    const std::size_t cut = host_path.rfind(sep_);
    const std::string name = cut == std::string::npos ? host_path : host_path.substr(cut + 1);
    const std::string folded = plat_upper(name);
    auto place = std::lower_bound(l.names.begin(), l.names.end(), name);
    const bool listed = place != l.names.end() && *place == name;
    if (exists_(host_path)) {
        if (listed)
            return;
        l.names.insert(place, name);
        auto [entry, added] = l.first_folded.emplace(folded, name);
        if (!added && name < entry->second)
            entry->second = name;
        return;
    }
    if (!listed)
        return;
    l.names.erase(place);
    auto entry = l.first_folded.find(folded);
    if (entry == l.first_folded.end() || entry->second != name)
        return;
    l.first_folded.erase(entry);
    for (const std::string& other : l.names) {
        if (plat_upper(other) == folded) {
            l.first_folded.emplace(folded, other);
            break;
        }
    }
}

// The listing of a directory, read on first use. The folded index maps each
// upper-cased name to the first name in sorted order that folds to it, which
// is the case-insensitive match the lookup must choose.
const DosResolver::Listing* DosResolver::listing(const std::string& dir) {
    auto it = cache_.find(dir);
    if (it == cache_.end()) {
        std::optional<Listing> l;
        if (auto names = list_(dir)) {
            l.emplace();
            l->names = std::move(*names);
            std::sort(l->names.begin(), l->names.end());
            for (const std::string& name : l->names)
                l->first_folded.emplace(plat_upper(name), name);
        }
        it = cache_.emplace(dir, std::move(l)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Resolves the first `count` components one by one against the cached
// listings. A component that is a file rather than a directory has no
// listing, so a path through it fails as it should.
std::optional<std::string> DosResolver::walk(const DosPath& path, std::size_t count) {
    std::string cur = path.absolute ? std::string(1, sep_) : std::string();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& part = path.parts[i];
        if (part == "." || part == "..") {
            cur = child(cur, part);
            continue;
        }
        const Listing* l = listing(cur);
        if (l == nullptr)
            return std::nullopt;
        if (std::binary_search(l->names.begin(), l->names.end(), part)) {
            cur = child(cur, part);
            continue;
        }
        auto f = l->first_folded.find(plat_upper(part));
        if (f == l->first_folded.end())
            return std::nullopt;
        cur = child(cur, f->second);
    }
    return cur;
}

std::optional<std::string> DosResolver::exact_path(std::string_view dos_path) const {
    DosPath p = plat_dos_split(dos_path);
    if (p.parts.empty())
        return std::nullopt;
    std::string exact = p.absolute ? std::string(1, sep_) : std::string();
    for (const std::string& part : p.parts)
        exact = child(exact, part);
    return exact;
}

std::optional<std::string> DosResolver::resolve(std::string_view dos_path) {
    std::optional<std::string> exact = exact_path(dos_path);
    if (!exact)
        return std::nullopt;
    if (exists_(*exact))
        return exact;
    return resolve_inexact(dos_path);
}

std::optional<std::string> DosResolver::resolve_inexact(std::string_view dos_path) {
    DosPath p = plat_dos_split(dos_path);
    if (p.parts.empty())
        return std::nullopt;
    return walk(p, p.parts.size());
}

std::optional<std::string> DosResolver::resolve_for_create(std::string_view dos_path,
                                                           std::string* variant) {
    if (variant != nullptr)
        variant->clear();
    DosPath p = plat_dos_split(dos_path);
    // A trailing separator names a directory, never a file to create.
    bool names_directory = !dos_path.empty() && plat_is_separator(dos_path.back());
    if (names_directory || p.parts.empty() || p.parts.back() == "." || p.parts.back() == "..")
        return std::nullopt;
    std::string dir = p.absolute ? std::string(1, sep_) : std::string();
    for (std::size_t i = 0; i + 1 < p.parts.size(); ++i)
        dir = child(dir, p.parts[i]);
    if (p.parts.size() > 1 && !exists_(dir)) {
        auto walked = walk(p, p.parts.size() - 1);
        if (!walked)
            return std::nullopt;
        dir = *walked;
    }
    std::string target = child(dir, p.parts.back());
    if (variant != nullptr && !exists_(target)) {
        if (const Listing* l = listing(dir)) {
            auto f = l->first_folded.find(plat_upper(p.parts.back()));
            if (f != l->first_folded.end())
                *variant = child(dir, f->second);
        }
    }
    return target;
}

std::optional<std::string> DosResolver::resolve_directory(std::string_view dos_dir) {
    DosPath p = plat_dos_split(dos_dir);
    if (p.parts.empty())
        return p.absolute ? std::string(1, sep_) : std::string();
    return resolve(dos_dir);
}

}  // namespace zs
