// The unused and unreached warnings: after the walk, each procedure that
// nothing calls (102) or that no starting procedure reaches (109), and each
// global that no procedure uses (105). This is the last reader of the
// procedures' declarations: each procedure's parameters, globals, call
// sites and global uses are released once it has been looked at.
#pragma once

namespace zs {

class Program;
struct Procedure;
struct Settings;

/// The pass over the procedures, newest first.
void chk_unused_warnings(Program& program);

/// True when one of the -r starting procedures, upper-cased with ':'
/// appended, equals the procedure's name.
bool chk_is_start_procedure(const Settings& settings, const Procedure* procedure);

}  // namespace zs
