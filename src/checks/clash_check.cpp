// The global clash check. Procedures are taken newest first and each global is
// compared with the next non-discarded global of its name; whatever is
// reported, the global walked is then discarded. So of n declarations of a
// name the n - 1 newer ones are discarded and the one of the procedure
// declared first stays in force. Messages stand at the declaration's own
// file and line, which for a declaration from an included file is not the
// procedure's file.
#include "checks/clash_check.h"

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"

namespace zs {

namespace {

// The declaration's own file and line.
Position position_of(const Variable* variable) {
    return mdl_position(variable->file, variable->line);
}

bool same_kind(const Variable* a, const Variable* b) {
    return (a->type & TYPE_COMPARE_MASK) == (b->type & TYPE_COMPARE_MASK);
}

// Errors 9 (with -g, any duplicate) and 34 (array against non-array); a
// duplicate of the same kind without -g is silently discarded.
void check_globals(Program& program, Procedure* procedure) {
    for (Variable* global = procedure->globals; global != nullptr; global = global->next) {
        const Variable* other = mdl_find_other_global(program.model, global);
        if (other == nullptr)
            continue;
        if (program.settings.rigorous_globals)
            program.diag.report(MSG_DUPLICATED_GLOBAL, position_of(global), global->name);
        else if (!same_kind(global, other))
            program.diag.report(MSG_ARRAY_AND_NON_ARRAY, position_of(global), global->name);
        global->type = TYPE_DISCARDED;
    }
}

// Warnings 104 (same kind), 110 (the local is the array) and 111 (the
// global is the array) for locals named like a global in force.
void check_locals(Program& program, const Procedure* procedure) {
    for (const Variable* local = procedure->locals; local != nullptr; local = local->next) {
        const Variable* global = mdl_find_other_global(program.model, local);
        if (global == nullptr)
            continue;
        int code = MSG_LOCAL_HIDES_GLOBAL;
        if (!same_kind(local, global))
            code =
                (local->type & TYPE_ARRAY) != 0 ? MSG_LOCAL_HIDES_NON_ARRAY : MSG_LOCAL_HIDES_ARRAY;
        program.diag.report(code, position_of(local), local->name);
    }
}

}  // namespace

void chk_global_clashes(Program& program) {
    for (Procedure* procedure = program.model.procedure_list; procedure != nullptr;
         procedure = procedure->next) {
        check_globals(program, procedure);
        if (program.settings.warnings_enabled)
            check_locals(program, procedure);
    }
}

}  // namespace zs
