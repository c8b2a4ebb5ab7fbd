// Two pieces of the driver's own work on the program model: the global
// clash check, which decides for each global name the one declaration that
// stays in force (the others are marked discarded) and reports duplicates
// and locals named like globals; and the compatibility report, which lists
// the machine families that know everything the checked code used.
#pragma once

namespace zs {

/// Reports duplicated globals (errors 9, 34) and locals named like a
/// global (warnings 104, 110, 111); marks all but the oldest declaration
/// of each global `TYPE_DISCARDED`.
void drv_check_global_clashes();

/// Prints the machine families left in `machine_mask` on standard output.
void drv_print_compatibility();

}  // namespace zs
