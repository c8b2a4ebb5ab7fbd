// The call-tree walk. Before it starts, the model is turned into flat
// tables: every procedure gets a number, every distinct global name gets a
// number, and each procedure holds the numbers of the names it declares
// (once each), of the globals it uses (in the order of its global uses) and
// of its callees with the lines of the calls (in the order of its call
// sites). The walk itself is a loop over an explicit stack of frames
// (procedure, next callee, caller line), so no chain of calls can overflow
// the process stack, and it reads only those tables: the model's records
// are looked at again only for a message or a line of the listing, and the
// reached flags are set once per procedure when a walk from a starting
// procedure is over (nothing reads them before the unused warnings).
//
// Entering a procedure adds 1 to the on-path count of the procedure and to
// the declarer count of each name it declares; leaving takes them off again.
// So "is the callee on the path" and "how many procedures on the path
// declare this name" are each one array read, whatever the depth.
#include "checks/call_walk.h"

#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"

namespace zs {

namespace {

constexpr std::uint32_t NONE = UINT32_MAX;

// Open-addressed map from a key to its dense number (the key's place in
// `keys`); a slot holds the number + 1, 0 when free. Kept at most half
// full; 4 bytes a slot.
template <typename Key, typename Hash, typename Equal>
class NumberTable {
  public:
    // The number of `key`, appended to `keys` if it is new.
    std::uint32_t number(const Key& key, std::vector<Key>& keys) {
        if ((keys.size() + 1) * 2 > slots_.size())
            grow(keys);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = (Hash{}(key)) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) {
                keys.push_back(key);
                slots_[i] = static_cast<std::uint32_t>(keys.size());
                return static_cast<std::uint32_t>(keys.size() - 1);
            }
            if (Equal{}(keys[slot - 1], key))
                return slot - 1;
        }
    }

  private:
    void grow(const std::vector<Key>& keys) {
        slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t n = 0; n < keys.size(); ++n) {
            std::size_t i = Hash{}(keys[n]) & mask;
            while (slots_[i] != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = static_cast<std::uint32_t>(n + 1);
        }
    }

    std::vector<std::uint32_t> slots_;
};

struct PointerHash {
    std::size_t operator()(const Procedure* p) const {
        auto v = reinterpret_cast<std::uintptr_t>(p);
        return static_cast<std::size_t>((v >> 4) * 0x9E3779B97F4A7C15ULL >> 20);
    }
};
struct PointerEqual {
    bool operator()(const Procedure* a, const Procedure* b) const { return a == b; }
};
struct NameHash {
    std::size_t operator()(const char* name) const { return txt_hash(name); }
};
struct NameEqual {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

struct ProcInfo {
    std::uint32_t first_name = 0;  // into WalkIndex::declared_names
    std::uint32_t name_count = 0;
    std::uint32_t first_use = 0;  // into WalkIndex::use_names, parallel to the global uses
    std::uint32_t use_count = 0;
    std::uint32_t first_call = 0;  // into WalkIndex::callees, parallel to the call sites
    std::uint32_t call_count = 0;
    std::uint32_t on_path = 0;  // frames of this procedure on the path
    bool visited = false;       // reached by the walk
};

struct Frame {
    std::uint32_t procedure;
    std::uint32_t next_callee;  // index into callees of the next call site to handle
    std::uint32_t end_callee;   // past its last call site
    std::int32_t caller_line;
};

struct WalkIndex {
    // Depth of the callees being handled: d + 1 while the callees of a
    // procedure at depth d are walked. Never wraps.
    std::int32_t walk_depth = 0;
    std::vector<Procedure*> procedures;  // by number
    // The names of the procedures by number, side by side, for a listener
    // that draws a line per call.
    struct Name {
        char text[PROC_NAME_SIZE];
        std::uint8_t length;
    };
    std::vector<Name> procedure_names;
    std::vector<ProcInfo> info;      // by number
    std::vector<const char*> names;  // by number
    std::vector<std::uint32_t> declared_names;
    std::vector<std::uint32_t> use_names;
    std::vector<const GlobalUse*> uses;  // parallel to use_names
    std::vector<std::uint32_t> callees;
    std::vector<std::int32_t> callee_lines;  // parallel to callees
    std::vector<std::uint32_t> visited;      // reached, not yet marked
    std::vector<std::uint32_t> declarers;    // per name: procedures on the path
    std::vector<Frame> path;
    NumberTable<Procedure*, PointerHash, PointerEqual> procedure_numbers;
    NumberTable<const char*, NameHash, NameEqual> name_numbers;
    std::vector<std::uint32_t> pending;     // numbered, tables not yet filled
    std::vector<std::uint32_t> name_stamp;  // per name: last procedure that counted it
};

std::uint32_t name_number(WalkIndex& ix, const char* name) {
    const std::uint32_t n = ix.name_numbers.number(name, ix.names);
    if (n == ix.declarers.size()) {
        ix.declarers.push_back(0);
        ix.name_stamp.push_back(NONE);
    }
    return n;
}

std::uint32_t procedure_number(WalkIndex& ix, Procedure* procedure) {
    const std::uint32_t n = ix.procedure_numbers.number(procedure, ix.procedures);
    if (n == ix.info.size()) {
        ix.info.emplace_back();
        ix.pending.push_back(n);
        WalkIndex::Name& name = ix.procedure_names.emplace_back();
        const std::size_t length = std::strlen(procedure->name);
        std::memcpy(name.text, procedure->name, length);
        name.length = static_cast<std::uint8_t>(length);
    }
    return n;
}

// Fills the tables of one procedure. Its callees get numbers as they are
// met (a callee outside `procedure_list` is taken in too).
void index_procedure(WalkIndex& ix, std::uint32_t number) {
    const Procedure* p = ix.procedures[number];
    const auto first_name = static_cast<std::uint32_t>(ix.declared_names.size());
    for (const Variable* g = p->globals; g != nullptr; g = g->next) {
        // Discarded globals count like any other: the name is declared here.
        const std::uint32_t n = name_number(ix, g->name);
        if (ix.name_stamp[n] != number) {
            ix.name_stamp[n] = number;
            ix.declared_names.push_back(n);
        }
    }
    const auto first_use = static_cast<std::uint32_t>(ix.use_names.size());
    for (const GlobalUse* u = p->global_uses; u != nullptr; u = u->next) {
        ix.use_names.push_back(name_number(ix, u->global->name));
        ix.uses.push_back(u);
    }
    const auto first_call = static_cast<std::uint32_t>(ix.callees.size());
    for (const CallSite* c = p->calls; c != nullptr; c = c->next) {
        ix.callees.push_back(procedure_number(ix, c->callee));
        ix.callee_lines.push_back(c->line);
    }
    ProcInfo& info = ix.info[number];
    info.first_name = first_name;
    info.name_count = static_cast<std::uint32_t>(ix.declared_names.size()) - first_name;
    info.first_use = first_use;
    info.use_count = static_cast<std::uint32_t>(ix.use_names.size()) - first_use;
    info.first_call = first_call;
    info.call_count = static_cast<std::uint32_t>(ix.callees.size()) - first_call;
}

void index_pending(WalkIndex& ix) {
    while (!ix.pending.empty()) {
        const std::uint32_t number = ix.pending.back();
        ix.pending.pop_back();
        index_procedure(ix, number);
    }
}

// Numbers every procedure of the model. The tables are sized from a first
// count, so they hold no spare room.
void build_index(WalkIndex& ix, const Model& model) {
    ix = WalkIndex{};
    std::size_t procedures = 0, globals = 0, uses = 0, calls = 0;
    for (const Procedure* p = model.procedure_list; p != nullptr; p = p->next) {
        ++procedures;
        for (const Variable* g = p->globals; g != nullptr; g = g->next) {
            ++globals;
        }
        for (const GlobalUse* u = p->global_uses; u != nullptr; u = u->next) {
            ++uses;
        }
        for (const CallSite* c = p->calls; c != nullptr; c = c->next) {
            ++calls;
        }
    }
    ix.procedures.reserve(procedures);
    ix.info.reserve(procedures);
    ix.procedure_names.reserve(procedures);
    ix.declared_names.reserve(globals);
    ix.use_names.reserve(uses);
    ix.uses.reserve(uses);
    ix.callees.reserve(calls);
    ix.callee_lines.reserve(calls);
    for (Procedure* p = model.procedure_list; p != nullptr; p = p->next) {
        procedure_number(ix, p);
    }
    index_pending(ix);
}

// Pushes a procedure, notes it reached and checks the scope of each global
// it uses on the path as it now stands: exactly one procedure of the path
// (the procedure itself included) must declare the name.
void enter(Program& program, WalkIndex& ix, std::uint32_t number, std::int32_t caller_line) {
    ProcInfo& info = ix.info[number];
    ix.path.push_back(
        Frame{number, info.first_call, info.first_call + info.call_count, caller_line});
    ++info.on_path;
    for (std::uint32_t i = 0; i < info.name_count; ++i) {
        ++ix.declarers[ix.declared_names[info.first_name + i]];
    }
    if (!info.visited) {
        info.visited = true;
        ix.visited.push_back(number);
    }

    for (std::uint32_t k = info.first_use; k < info.first_use + info.use_count; ++k) {
        const std::uint32_t count = ix.declarers[ix.use_names[k]];
        if (count == 1)
            continue;
        const GlobalUse* u = ix.uses[k];
        const char* global = u->global->name;
        const Position at = mdl_position(u->file, u->line);
        if (count == 0 && ix.path.size() == 1) {
            program.diag.report(MSG_START_NOT_IN_SCOPE, at, global);
        } else {
            const Frame& below = ix.path[ix.path.size() - 2];
            program.diag.report(count == 0 ? MSG_NOT_IN_SCOPE : MSG_IN_SCOPE_TWICE, at, global,
                                ix.procedures[below.procedure]->name,
                                static_cast<int>(caller_line));
        }
    }
    ++ix.walk_depth;
}

void leave(WalkIndex& ix) {
    --ix.walk_depth;
    ProcInfo& info = ix.info[ix.path.back().procedure];
    for (std::uint32_t i = 0; i < info.name_count; ++i) {
        --ix.declarers[ix.declared_names[info.first_name + i]];
    }
    --info.on_path;
    ix.path.pop_back();
}

// Sets the reached flag of every procedure the walk has reached since the
// last time.
void mark_reached(WalkIndex& ix) {
    for (const std::uint32_t number : ix.visited) {
        ix.procedures[number]->reached = 1;
    }
    ix.visited.clear();
}

// The walk from a starting procedure until its frame is left again. Each
// round takes the top frame's next call site: the callee is listed (with
// -o+, which the listing may switch off on the way) and, unless it is
// already on the path, entered.
void walk_from(Program& program, WalkIndex& ix, std::uint32_t number, WalkListener* listener) {
    const std::size_t base = ix.path.size();
    enter(program, ix, number, 0);
    while (ix.path.size() > base) {
        Frame& top = ix.path.back();
        if (top.next_callee == top.end_callee) {
            leave(ix);
            continue;
        }
        const std::uint32_t k = top.next_callee++;
        const std::uint32_t callee = ix.callees[k];
        const bool recursive = ix.info[callee].on_path != 0;
        if (listener != nullptr && program.settings.calling_structure != 0) {
            const WalkIndex::Name& name = ix.procedure_names[callee];
            listener->walk_callee(ix.procedures[callee], std::string_view(name.text, name.length),
                                  ix.walk_depth, recursive, k + 1 == top.end_callee);
        }
        if (!recursive)
            enter(program, ix, callee, ix.callee_lines[k]);  // `top` is not used after this
    }
    mark_reached(ix);
}

}  // namespace

// Traps: error 10 names the looked-up text (upper case with ':') and has no
// position; the listing goes on being told of lines only while the
// calling structure stays on (error 1 switches it off on the way).
void chk_walk_all(Program& program, WalkListener* listener) {
    const Settings& settings = program.settings;
    if (settings.start_procedures.empty())
        return;
    WalkIndex ix;
    try {
        build_index(ix, program.model);
        for (const std::string& start : settings.start_procedures) {
            std::string name = start;
            txt_upper(name);
            name += ':';
            Procedure* procedure = mdl_find_procedure(program.model, name);
            if (procedure == nullptr) {
                program.diag.report(MSG_START_NOT_FOUND, Position{}, name.c_str());
                continue;
            }
            if (listener != nullptr && settings.calling_structure != 0)
                listener->walk_root(procedure);
            // Found by name, it is one of `procedure_list`: numbered already.
            walk_from(program, ix, procedure_number(ix, procedure), listener);
        }
    } catch (const std::bad_alloc&) {
        program.diag.report(MSG_NO_MEMORY, Position{});
    }
}

}  // namespace zs
