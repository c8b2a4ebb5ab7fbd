// Wildcard matching of directory entries: '*' matches any run of
// characters (also none), '?' exactly one, anything else itself without
// regard to ASCII letter case. The pattern applies to the whole name, the
// dot included, so "*.ZEL" needs a dot and "NODOT*" matches "NODOT".
// The order of the matches is the same on every host.
#pragma once

#include <string_view>
#include <vector>

#include "platform/host.h"

namespace zs {

/// True if `name` matches the wildcard `pattern`.
bool plat_wild_match(std::string_view pattern, std::string_view name);

/// The matches of a directory search, each named as the host spells it, in
/// the order every host returns them: names upper-cased and sorted; names
/// equal in upper case in the byte order of their host spellings.
std::vector<DirEntry> plat_dir_order(std::vector<DirEntry> matches);

}  // namespace zs
