// The unused and unreached warnings, procedure by procedure (newest first):
// first 102 or 109 for the procedure itself, then 105 for each of its
// globals that no procedure used, in declaration order. A procedure's
// declarations are released as soon as it has been looked at: the reports
// after this phase need only names, positions and call counts.
#include "checks/unused.h"

#include <cstring>
#include <string>

#include "driver/diagnostics.h"
#include "driver/message_codes.h"
#include "driver/text.h"
#include "model/model.h"
#include "options/settings.h"

namespace zs {

namespace {

const char* file_text(const InternedName* file) {
    return file != nullptr ? file->text : "";
}

}  // namespace

// Traps: a call counts even from an unreached procedure or from the
// procedure itself, so such a procedure gets 109, not 102; a discarded
// global never gets 105 (the global in force stands for the name).
void chk_unused_warnings() {
    for (Procedure* p = procedure_list; p != nullptr; p = p->next) {
        if ((p->call_count == 0 || p->reached == 0) && !chk_is_start_procedure(p)) {
            diag_report_at(p->call_count == 0 ? MSG_NEVER_CALLED : MSG_NEVER_REACHED,
                           file_text(p->file), p->line, p->name);
        }
        for (const Variable* g = p->globals; g != nullptr; g = g->next) {
            if (g->type != TYPE_DISCARDED && (g->type & TYPE_USED) == 0)
                diag_report_at(MSG_GLOBAL_UNUSED, file_text(g->file), g->line, g->name, p->name);
        }
        mdl_release_declarations(p);
    }
}

bool chk_is_start_procedure(const Procedure* procedure) {
    const std::string_view name(procedure->name);
    for (const std::string& start : start_procedures) {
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
