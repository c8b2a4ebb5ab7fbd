// The call-tree walk: every path of calls from each starting procedure
// (-r) is followed, every procedure met is marked reached, and on each path
// every global a procedure uses must be declared by exactly one procedure of
// that path. With -o+ the walk also draws the calling structure through the
// listing operations (reports/calling_structure.h).
//
// The walk keeps an explicit stack instead of recursing, so a chain of any
// length cannot overflow the process stack. Before walking it numbers the
// procedures and the distinct global names; on push and pop it keeps, for
// each global name, how many procedures on the path declare it, and for
// each procedure whether it is on the path, so each step and each use costs
// O(1) whatever the depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zs {

struct Procedure;

/// Longest base name of a report file.
inline constexpr std::size_t REPORT_BASE_NAME_MAX = 13;

/// For each input file (at most 2): the name part of its path, cut at its
/// first '.', in upper case. The report files are named after it.
extern std::string report_base_names[2];

/// Depth of the callees being handled: d + 1 while the callees of a
/// procedure at depth d are walked; 0 outside the walk. Never wraps.
extern std::int32_t walk_depth;

/// The whole phase: the report base names, the listing reset (-o+), then
/// each starting procedure in the order given (error 10, unpositioned, for
/// one that does not exist).
void chk_walk_all();

/// Walks `procedure`, reached by a call at `caller_line` of its caller (0
/// for a starting procedure, which begins a new path).
void chk_walk(Procedure* procedure, std::int32_t caller_line);

/// Empties the report base names and the walk state (tests only).
void chk_walk_reset();

}  // namespace zs
