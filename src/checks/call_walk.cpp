// The call-tree walk. Before it starts, the model is turned into flat
// tables: every procedure gets a number, every distinct global name gets a
// number, and each procedure holds the numbers of the names it declares
// (once each), of the globals it uses (in the order of its global uses) and
// of its callees (in the order of its call sites). The walk itself is a loop
// over an explicit stack of frames (procedure, next call site, caller line),
// so no chain of calls can overflow the process stack.
//
// Entering a procedure adds 1 to the on-path count of the procedure and to
// the declarer count of each name it declares; leaving takes them off again.
// So "is the callee on the path" and "how many procedures on the path
// declare this name" are each one array read, whatever the depth.
#include "checks/call_walk.h"

#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/text.h"
#include "model/model.h"
#include "options/settings.h"
#include "reports/calling_structure.h"

namespace zs {

std::string report_base_names[2];
std::int32_t walk_depth = 0;

namespace {

constexpr int MSG_NOT_IN_SCOPE = 4;
constexpr int MSG_START_NOT_FOUND = 10;
constexpr int MSG_START_NOT_IN_SCOPE = 24;
constexpr int MSG_IN_SCOPE_TWICE = 29;
constexpr int MSG_NO_MEMORY = 200;

struct ProcInfo {
    Procedure* procedure = nullptr;
    std::uint32_t first_name = 0;  // into WalkIndex::declared_names
    std::uint32_t name_count = 0;
    std::uint32_t first_use = 0;  // into WalkIndex::uses and use_names
    std::uint32_t use_count = 0;
    std::uint32_t first_call = 0;  // into WalkIndex::calls and callees
    std::uint32_t call_count = 0;
    std::uint32_t on_path = 0;  // frames of this procedure on the path
};

struct Frame {
    std::uint32_t procedure;
    std::uint32_t next_call;  // index within the procedure's calls
    std::int32_t caller_line;
};

struct WalkIndex {
    bool built = false;
    std::vector<ProcInfo> procedures;
    std::unordered_map<const Procedure*, std::uint32_t> procedure_numbers;
    std::unordered_map<std::string_view, std::uint32_t> name_numbers;
    std::vector<std::uint32_t> declared_names;
    std::vector<const GlobalUse*> uses;
    std::vector<std::uint32_t> use_names;
    std::vector<const CallSite*> calls;
    std::vector<std::uint32_t> callees;
    std::vector<std::uint32_t> declarers;   // per name: procedures on the path
    std::vector<std::uint32_t> name_stamp;  // per name: last procedure that counted it
    std::vector<Frame> path;
};

WalkIndex& walk_index() {
    static WalkIndex index;
    return index;
}

std::uint32_t name_number(WalkIndex& ix, const char* name) {
    auto [it, added] = ix.name_numbers.try_emplace(std::string_view(name), ix.declarers.size());
    if (added) {
        ix.declarers.push_back(0);
        ix.name_stamp.push_back(UINT32_MAX);
    }
    return it->second;
}

std::uint32_t procedure_number(WalkIndex& ix, Procedure* procedure,
                               std::vector<std::uint32_t>& pending) {
    auto [it, added] = ix.procedure_numbers.try_emplace(procedure, ix.procedures.size());
    if (added) {
        ProcInfo info;
        info.procedure = procedure;
        ix.procedures.push_back(info);
        pending.push_back(it->second);
    }
    return it->second;
}

// Fills the tables of one procedure. Its callees get numbers as they are
// met (a callee outside `procedure_list` is taken in too).
void index_procedure(WalkIndex& ix, std::uint32_t number, std::vector<std::uint32_t>& pending) {
    Procedure* p = ix.procedures[number].procedure;
    std::uint32_t first_name = ix.declared_names.size();
    for (const Variable* g = p->globals; g != nullptr; g = g->next) {
        // Discarded globals count like any other: the name is declared here.
        const std::uint32_t n = name_number(ix, g->name);
        if (ix.name_stamp[n] != number) {
            ix.name_stamp[n] = number;
            ix.declared_names.push_back(n);
        }
    }
    std::uint32_t first_use = ix.uses.size();
    for (const GlobalUse* u = p->global_uses; u != nullptr; u = u->next) {
        ix.uses.push_back(u);
        ix.use_names.push_back(name_number(ix, u->global->name));
    }
    std::uint32_t first_call = ix.calls.size();
    for (const CallSite* c = p->calls; c != nullptr; c = c->next) {
        ix.calls.push_back(c);
        ix.callees.push_back(procedure_number(ix, c->callee, pending));
    }
    ProcInfo& info = ix.procedures[number];
    info.first_name = first_name;
    info.name_count = ix.declared_names.size() - first_name;
    info.first_use = first_use;
    info.use_count = ix.uses.size() - first_use;
    info.first_call = first_call;
    info.call_count = ix.calls.size() - first_call;
}

void index_pending(WalkIndex& ix, std::vector<std::uint32_t>& pending) {
    while (!pending.empty()) {
        const std::uint32_t number = pending.back();
        pending.pop_back();
        index_procedure(ix, number, pending);
    }
}

void build_index(WalkIndex& ix) {
    ix = WalkIndex{};
    std::vector<std::uint32_t> pending;
    for (Procedure* p = procedure_list; p != nullptr; p = p->next) {
        procedure_number(ix, p, pending);
    }
    index_pending(ix, pending);
    ix.built = true;
}

void release_index(WalkIndex& ix) {
    ix = WalkIndex{};
}

// The number of a procedure to walk, taking in one the tables lack (a
// procedure passed to chk_walk that is not in `procedure_list`).
std::uint32_t walk_number(WalkIndex& ix, Procedure* procedure) {
    std::vector<std::uint32_t> pending;
    const std::uint32_t number = procedure_number(ix, procedure, pending);
    index_pending(ix, pending);
    return number;
}

const char* file_text(const InternedName* file) {
    return file != nullptr ? file->text : "";
}

// Pushes a procedure, marks it reached and checks the scope of each global
// it uses on the path as it now stands: exactly one procedure of the path
// (the procedure itself included) must declare the name.
void enter(WalkIndex& ix, std::uint32_t number, std::int32_t caller_line) {
    ix.path.push_back(Frame{number, 0, caller_line});
    ProcInfo& info = ix.procedures[number];
    ++info.on_path;
    for (std::uint32_t i = 0; i < info.name_count; ++i) {
        ++ix.declarers[ix.declared_names[info.first_name + i]];
    }
    info.procedure->reached = 1;

    for (std::uint32_t i = 0; i < info.use_count; ++i) {
        const GlobalUse* u = ix.uses[info.first_use + i];
        const std::uint32_t count = ix.declarers[ix.use_names[info.first_use + i]];
        if (count == 1)
            continue;
        const char* global = u->global->name;
        if (count == 0 && ix.path.size() == 1) {
            diag_report_at(MSG_START_NOT_IN_SCOPE, file_text(u->file), u->line, global);
        } else {
            const Frame& below = ix.path[ix.path.size() - 2];
            const char* caller = ix.procedures[below.procedure].procedure->name;
            diag_report_at(count == 0 ? MSG_NOT_IN_SCOPE : MSG_IN_SCOPE_TWICE, file_text(u->file),
                           u->line, global, caller, static_cast<int>(caller_line));
        }
    }
    ++walk_depth;
}

void leave(WalkIndex& ix) {
    --walk_depth;
    ProcInfo& info = ix.procedures[ix.path.back().procedure];
    for (std::uint32_t i = 0; i < info.name_count; ++i) {
        --ix.declarers[ix.declared_names[info.first_name + i]];
    }
    --info.on_path;
    ix.path.pop_back();
}

// The walk from one procedure until its frame is left again. Each round
// takes the top frame's next call site: the callee is listed (with -o+) and,
// unless it is already on the path, entered.
void walk_from(WalkIndex& ix, std::uint32_t number, std::int32_t caller_line) {
    const std::size_t base = ix.path.size();
    enter(ix, number, caller_line);
    while (ix.path.size() > base) {
        Frame& top = ix.path.back();
        const ProcInfo& info = ix.procedures[top.procedure];
        if (top.next_call == info.call_count) {
            leave(ix);
            continue;
        }
        const std::uint32_t k = info.first_call + top.next_call;
        ++top.next_call;
        const bool last = top.next_call == info.call_count;
        const std::uint32_t callee = ix.callees[k];
        const bool recursive = ix.procedures[callee].on_path != 0;
        if (calling_structure != 0)
            rpt_listing_callee(ix.procedures[callee].procedure, walk_depth, recursive, last);
        if (!recursive)
            enter(ix, callee, ix.calls[k]->line);  // `top` is not used after this
    }
}

void set_report_base_names() {
    for (std::size_t i = 0; i < 2; ++i) {
        report_base_names[i].clear();
        if (i >= input_files.size())
            continue;
        std::string path = input_files[i];
        std::string directory;
        std::string name;
        txt_split_path(directory, name, path);
        const std::size_t dot = name.find('.');
        if (dot != std::string::npos)
            name.resize(dot);
        txt_upper(name);
        report_base_names[i] = name;
    }
}

}  // namespace

// Traps: error 10 names the looked-up text (upper case with ':') and has no
// position; the listing is written out at the end even if it was switched
// off on the way (error 1).
void chk_walk_all() {
    if (start_procedures.empty())
        return;
    set_report_base_names();
    const bool listing = calling_structure != 0;
    if (listing)
        rpt_listing_reset();
    WalkIndex& ix = walk_index();
    try {
        build_index(ix);
        for (const std::string& start : start_procedures) {
            std::string name = start;
            txt_upper(name);
            name += ':';
            Procedure* procedure = mdl_find_procedure(name);
            if (procedure == nullptr) {
                diag_report(MSG_START_NOT_FOUND, nullptr, name.c_str());
                continue;
            }
            if (calling_structure != 0)
                rpt_listing_root(procedure);
            walk_from(ix, walk_number(ix, procedure), 0);
        }
    } catch (const std::bad_alloc&) {
        diag_report(MSG_NO_MEMORY, nullptr);
    }
    release_index(ix);
    if (listing)
        rpt_listing_close();
}

void chk_walk(Procedure* procedure, std::int32_t caller_line) {
    WalkIndex& ix = walk_index();
    const bool own_index = !ix.built;
    try {
        if (own_index)
            build_index(ix);
        walk_from(ix, walk_number(ix, procedure), caller_line);
    } catch (const std::bad_alloc&) {
        diag_report(MSG_NO_MEMORY, nullptr);
    }
    if (own_index)
        release_index(ix);
}

void chk_walk_reset() {
    report_base_names[0].clear();
    report_base_names[1].clear();
    walk_depth = 0;
    release_index(walk_index());
}

}  // namespace zs
