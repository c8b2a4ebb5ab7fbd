// The global clash check: decides for each global name the one declaration
// that stays in force (the others are marked discarded) and reports
// duplicates and locals named like globals.
#pragma once

namespace zs {

class Program;

/// Reports duplicated globals (errors 9, 34) and locals named like a
/// global (warnings 104, 110, 111); marks all but the oldest declaration
/// of each global `TYPE_DISCARDED`.
void chk_global_clashes(Program& program);

}  // namespace zs
