// Wildcard matching of directory entries: '*' matches any run of
// characters (also none), '?' exactly one, anything else itself without
// regard to ASCII letter case. The pattern applies to the whole name, the
// dot included, so "*.ZEL" needs a dot and "NODOT*" matches "NODOT".
#pragma once

#include <string_view>

namespace zs {

/// True if `name` matches the wildcard `pattern`.
bool plat_wild_match(std::string_view pattern, std::string_view name);

}  // namespace zs
