// The unused and unreached warnings, procedure by procedure (newest first):
// first 102 or 109 for the procedure itself, then 105 for each of its
// globals that no procedure used, in declaration order. A procedure's
// declarations are released as soon as it has been looked at: the reports
// after this phase need only names, positions and call counts.
#include "checks/unused.h"

#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"

namespace zs {

// Traps: a call counts even from an unreached procedure or from the
// procedure itself, so such a procedure gets 109, not 102; a discarded
// global never gets 105 (the global in force stands for the name).
void chk_unused_warnings(Program& program) {
    for (Procedure* p = program.model.procedure_list; p != nullptr; p = p->next) {
        if ((p->call_count == 0 || p->reached == 0) &&
            !chk_is_start_procedure(program.settings, p)) {
            program.diag.report(p->call_count == 0 ? MSG_NEVER_CALLED : MSG_NEVER_REACHED,
                                mdl_position(p->header_file, p->line), p->name);
        }
        for (const Variable* g = p->globals; g != nullptr; g = g->next) {
            if (g->type != TYPE_DISCARDED && (g->type & TYPE_USED) == 0)
                program.diag.report(MSG_GLOBAL_UNUSED, mdl_position(g->file, g->line), g->name,
                                    p->name);
        }
        mdl_release_declarations(program.model, p);
    }
}

bool chk_is_start_procedure(const Settings& settings, const Procedure* procedure) {
    const std::string_view name(procedure->name);
    for (const std::string& start : settings.start_procedures) {
        if (name.size() != start.size() + 1 || name.back() != ':')
            continue;
        bool same = true;
        for (std::size_t i = 0; i < start.size() && same; ++i) {
            same = to_upper(start[i]) == name[i];
        }
        if (same)
            return true;
    }
    return false;
}

}  // namespace zs
