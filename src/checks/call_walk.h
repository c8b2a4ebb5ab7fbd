// The call-tree walk: every path of calls from each starting procedure
// (-r) is followed, every procedure met is marked reached, and on each path
// every global a procedure uses must be declared by exactly one procedure of
// that path. A listener (the calling-structure listing with -o+) is told of
// every line of the tree as the walk draws it.
//
// The walk keeps an explicit stack instead of recursing, so a chain of any
// length cannot overflow the process stack. Before walking it numbers the
// procedures and the distinct global names; on push and pop it keeps, for
// each global name, how many procedures on the path declare it, and for
// each procedure whether it is on the path, so each step and each use costs
// O(1) whatever the depth.
#pragma once

#include <cstdint>
#include <string_view>

namespace zs {

class Program;
struct Procedure;

/// Told of the tree as the walk follows it.
class WalkListener {
  public:
    virtual ~WalkListener() = default;
    /// A starting procedure, before its walk.
    virtual void walk_root(const Procedure* procedure) = 0;
    /// A call site of the procedure at depth - 1, in call order: the callee
    /// at `depth` (1 or more), `recursive` when it is already on the path
    /// (it is then not entered), `last` for the caller's last call site.
    /// The callee's name comes with it: the walk keeps the names of all
    /// procedures together, so a listener that wants only the name need not
    /// read the callee's record.
    virtual void walk_callee(const Procedure* callee, std::string_view name, std::int32_t depth,
                             bool recursive, bool last) = 0;
};

/// The whole phase: each starting procedure in the order given (error 10,
/// unpositioned, for one that does not exist). `listener` may be null; it
/// is told of nothing while the settings' calling structure is off.
void chk_walk_all(Program& program, WalkListener* listener);

}  // namespace zs
