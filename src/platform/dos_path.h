// DOS paths on a host file system. The program forms paths as MS-DOS does
// ('\' separators, an optional "A:" drive prefix, names in upper case); the
// host has '/' separators, one tree and names in any letter case.
//
// Mapping: '\' and '/' both separate components. A drive prefix (a letter
// and ':' at the very start) is dropped, because the host has one tree:
// "C:\P2\Y.H" is "/P2/Y.H" and "A:FOO" is FOO in the current directory.
// Each component is looked up without regard to letter case: an exact match
// wins, else the first case-insensitive match in name order. "." and ".."
// are kept as they are.
//
// `DosResolver` does the lookup over any file system given as two callbacks
// (does this path exist; list this directory), so the real host and the test
// host share it. It tries the exact path first (one call, the common case)
// and only on a miss walks the components, each against a listing of the
// directory that is read once and cached, with an index of the folded names:
// opening thousands of files of one directory costs one listing, not one per
// file. The owner tells the resolver of each file it creates or deletes,
// and a cached listing is brought up to date for that one entry (so writing
// a few report files beside thousands of sources lists the directory once),
// or invalidates a directory's listing altogether.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zs {

/// A DOS path taken apart: drive dropped, split at '\' and '/', empty
/// components dropped.
struct DosPath {
    bool absolute = false;           ///< began with a separator (after any drive)
    std::vector<std::string> parts;  ///< the components in order
};

/// True for '\' and '/', which both separate the components of a DOS path.
bool plat_is_separator(char c);
/// True if the path begins with a drive prefix (a letter and ':').
bool plat_has_drive(std::string_view path);

/// Splits a DOS path into its components.
DosPath plat_dos_split(std::string_view path);

/// Splits a pattern or path into its directory text (everything up to and
/// including the last separator, or the drive prefix) and its final name.
void plat_dos_split_name(std::string_view path, std::string_view& dir, std::string_view& name);

/// ASCII upper case; bytes 0x80 and above are left alone.
char plat_upper_char(char c);
std::string plat_upper(std::string_view s);
/// Equal without regard to ASCII letter case.
bool plat_name_equal(std::string_view a, std::string_view b);

/// Resolves DOS paths to host paths (components joined by `separator`,
/// relative to the current directory unless absolute) over a file system
/// given by callbacks.
class DosResolver {
  public:
    /// True if an entry of this exact host path exists.
    using ExistsFn = std::function<bool(const std::string& host_path)>;
    /// The names in a host directory ("" is the current one), without "."
    /// and ".."; none if it cannot be listed.
    using ListFn = std::function<std::optional<std::vector<std::string>>(const std::string& dir)>;

    DosResolver(char separator, ExistsFn exists, ListFn list);

    /// The host path of an existing entry, or none.
    std::optional<std::string> resolve(std::string_view dos_path);
    /// As `resolve`, for a caller that has found the exact spelling missing
    /// already: straight to the walk of the cached listings.
    std::optional<std::string> resolve_inexact(std::string_view dos_path);
    /// The host path of the path's exact spelling (its components joined as
    /// given), which `resolve` tries before any other; none for a path of no
    /// components. Whether it exists is not asked.
    std::optional<std::string> exact_path(std::string_view dos_path) const;
    /// Where a file of this name is created: its directories resolved, the
    /// last component exactly as given; none if a directory is missing or
    /// the path names no file. If an entry of the same name in another
    /// letter case exists (on DOS, the same file), `*variant` is set to its
    /// host path so that the caller can replace it; else it is cleared.
    std::optional<std::string> resolve_for_create(std::string_view dos_path,
                                                  std::string* variant = nullptr);
    /// The host path of a directory given as the directory text of a
    /// pattern ("" for the current directory); none if it does not exist.
    std::optional<std::string> resolve_directory(std::string_view dos_dir);

    /// The host directory that holds a host path ("" for the current one).
    std::string parent_of(const std::string& host_path) const;
    /// Forgets the cached listing of one host directory, or of all.
    void invalidate(const std::string& host_dir);
    void invalidate_all();
    /// A file at this host path may have been created or deleted: a cached
    /// listing of its directory takes it in or leaves it out, as it now
    /// exists or not.
    void refresh(const std::string& host_path);

  private:
    struct Listing {
        std::vector<std::string> names;  // sorted
        // Upper-cased name -> the first name in sorted order that folds to it.
        std::unordered_map<std::string, std::string> first_folded;
    };

    std::string child(const std::string& dir, const std::string& name) const;
    const Listing* listing(const std::string& dir);
    std::optional<std::string> walk(const DosPath& path, std::size_t count);

    char sep_;
    ExistsFn exists_;
    ListFn list_;
    std::unordered_map<std::string, std::optional<Listing>> cache_;
};

}  // namespace zs
