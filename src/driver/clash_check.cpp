// The global clash check and the compatibility report.
//
// Clash check: procedures are taken newest first and each global is
// compared with the next non-discarded global of its name; whatever is
// reported, the global walked is then discarded. So of n declarations of a
// name the n - 1 newer ones are discarded and the one of the procedure
// declared first stays in force. Messages stand at the declaration's own
// file and line, which for a declaration from an included file is not the
// procedure's file.
#include "driver/clash_check.h"

#include <string>
#include <string_view>

#include "driver/diagnostics.h"
#include "driver/message_codes.h"
#include "model/keywords.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/host.h"

namespace zs {

namespace {

std::string_view file_of(const Variable* variable) {
    return variable->file != nullptr ? std::string_view(variable->file->text) : std::string_view();
}

bool same_kind(const Variable* a, const Variable* b) {
    return (a->type & TYPE_COMPARE_MASK) == (b->type & TYPE_COMPARE_MASK);
}

// Errors 9 (with -g, any duplicate) and 34 (array against non-array); a
// duplicate of the same kind without -g is silently discarded.
void check_globals(Procedure* procedure) {
    for (Variable* global = procedure->globals; global != nullptr; global = global->next) {
        const Variable* other = mdl_find_other_global(global);
        if (other == nullptr)
            continue;
        if (rigorous_globals)
            diag_report_at(MSG_DUPLICATED_GLOBAL, file_of(global), global->line, global->name);
        else if (!same_kind(global, other))
            diag_report_at(MSG_ARRAY_AND_NON_ARRAY, file_of(global), global->line, global->name);
        global->type = TYPE_DISCARDED;
    }
}

// Warnings 104 (same kind), 110 (the local is the array) and 111 (the
// global is the array) for locals named like a global in force.
void check_locals(const Procedure* procedure) {
    for (const Variable* local = procedure->locals; local != nullptr; local = local->next) {
        const Variable* global = mdl_find_other_global(local);
        if (global == nullptr)
            continue;
        int code = 104;
        if (!same_kind(local, global))
            code = (local->type & TYPE_ARRAY) != 0 ? 110 : 111;
        diag_report_at(code, file_of(local), local->line, local->name);
    }
}

}  // namespace

void drv_check_global_clashes() {
    for (Procedure* procedure = procedure_list; procedure != nullptr; procedure = procedure->next) {
        check_globals(procedure);
        if (warnings_enabled)
            check_locals(procedure);
    }
}

void drv_print_compatibility() {
    std::string text = "\n   The ZEL in this code is compatible with the following machines:\n";
    bool any = false;
    for (const MachineEntry* row = machine_table; row->bit != 0; ++row) {
        if ((row->bit & static_cast<MachineMask>(machine_mask)) == 0)
            continue;
        text += "      ";
        text += row->description;
        text += '\n';
        any = true;
    }
    if (!any)
        text += "      No compatible machine found\n";
    host().write_out(text);
}

}  // namespace zs
