// The program model's records, roots and lookups.
//
// The lookups answer exactly what a walk of the lists in their order would
// answer, through indexes kept beside the lists:
//  - procedures and extensions: name -> newest record. Both lists only grow
//    at the front, so the index remembers the head it has seen and, at the
//    next lookup, takes in the records in front of it (oldest first, so the
//    newest of a name wins). A head it cannot reach again means the list was
//    replaced, and the index is rebuilt.
//  - globals: name -> every global of that name in walk order (procedures
//    newest first, declaration order within each). Built at the first
//    lookup after a change; `TYPE_DISCARDED` is tested at lookup time, and a
//    per-name cursor steps over the discarded ones at the front, so the
//    clash check, which discards in walk order, stays linear.
//  - interned names: text and host path -> entry, keyed by a view of the
//    entry's own carved bytes (the text, a NUL, the host path), which the
//    arena never moves, so a key costs no copy.
#include "model/model.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/program.h"
#include "platform/host.h"

namespace zs {

namespace {

// Blocks of the procedure pool: a few hundred records each.
constexpr std::uint16_t PROCEDURE_POOL_BLOCK = 60000;

struct GlobalsOfName {
    std::vector<Variable*> variables;  // walk order
    std::size_t live_from = 0;         // all before it are discarded
};

// Name -> record for the names of procedures, extensions and globals, which
// are short: open addressing with the name in the slot, so that a lookup in a
// table of many thousand names reads one slot (most lookups are of names
// that are there: every call in every body). Kept at most seven eighths
// full.
template <typename Record>
class ShortNameIndex {
  public:
    static constexpr std::size_t NAME_ROOM = 16;

    Record* find(std::string_view name) const {
        if (slots_.empty() || name.size() > NAME_ROOM)
            return nullptr;
        const std::uint32_t hash = txt_hash(name);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.record == nullptr)
                return nullptr;
            if (s.hash == hash && s.length == name.size() &&
                std::memcmp(s.name, name.data(), name.size()) == 0)
                return s.record;
        }
    }

    // `name` is the record's own (at most NAME_ROOM characters).
    void assign(std::string_view name, Record* record) {
        if ((count_ + 1) * 8 > slots_.size() * 7)
            grow();
        const std::uint32_t hash = txt_hash(name);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.record == nullptr) {
                s = Slot{};
                s.hash = hash;
                s.length = static_cast<std::uint8_t>(name.size());
                std::memcpy(s.name, name.data(), name.size());
                s.record = record;
                ++count_;
                return;
            }
            if (s.hash == hash && s.length == name.size() &&
                std::memcmp(s.name, name.data(), name.size()) == 0) {
                s.record = record;
                return;
            }
        }
    }

    void clear() {
        slots_.clear();
        count_ = 0;
    }

  private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint8_t length = 0;
        char name[NAME_ROOM] = {};
        Record* record = nullptr;
    };

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.record == nullptr)
                continue;
            std::size_t i = s.hash & mask;
            while (slots_[i].record != nullptr)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// An entry's key: its text, the NUL after it and its host path, which are
// carved one after the other.
std::string_view entry_key(const InternedName* n) {
    return std::string_view(n->text, static_cast<std::size_t>(n->host_path - n->text) +
                                         std::char_traits<char>::length(n->host_path));
}

// Key -> interned entry: open addressing over the entries themselves, with
// the key's hash beside each (16 bytes a slot, at most seven eighths full),
// since a run interns a name for every file it reads.
class EntryIndex {
  public:
    InternedName* find(std::string_view key, std::uint32_t hash) const {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.entry == nullptr)
                return nullptr;
            if (s.hash == hash && entry_key(s.entry) == key)
                return s.entry;
        }
    }
    // Of two entries of one key, the one added first is found.
    void add(InternedName* entry, std::uint32_t hash) {
        if ((count_ + 1) * 8 > slots_.size() * 7)
            grow();
        place(Slot{entry, hash});
        ++count_;
    }
    void clear() {
        slots_.clear();
        count_ = 0;
    }

  private:
    struct Slot {
        InternedName* entry = nullptr;
        std::uint32_t hash = 0;
    };
    void place(const Slot& slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].entry != nullptr)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& s : old) {
            if (s.entry != nullptr)
                place(s);
        }
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

static_assert(PROC_NAME_SIZE - 1 <= ShortNameIndex<Procedure>::NAME_ROOM &&
              EXT_NAME_SIZE - 1 <= ShortNameIndex<LanguageExtension>::NAME_ROOM &&
              VAR_NAME_SIZE - 1 <= ShortNameIndex<GlobalsOfName>::NAME_ROOM);

}  // namespace

struct ModelIndex {
    ShortNameIndex<Procedure> procedures;
    Procedure* procedures_head = nullptr;
    ShortNameIndex<LanguageExtension> extensions;
    LanguageExtension* extensions_head = nullptr;
    EntryIndex names;
    InternedName* names_head = nullptr;
    std::vector<GlobalsOfName> globals;             // one per name, first seen first
    ShortNameIndex<GlobalsOfName> globals_by_name;  // into `globals`
    bool globals_valid = false;
    Procedure* globals_head = nullptr;
};

namespace {

// Catches a name -> newest-record map up with the front of its list. The
// records in front of the remembered head are taken in oldest first, so a
// newer record of the same name replaces an older one.
template <typename Record>
void sync_front_index(ShortNameIndex<Record>& map, Record*& seen_head, Record* head) {
    if (head == seen_head)
        return;
    std::vector<Record*> fresh;
    Record* record = head;
    while (record != nullptr && record != seen_head) {
        fresh.push_back(record);
        record = record->next;
    }
    if (record == nullptr && seen_head != nullptr)
        map.clear();  // list replaced
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
        map.assign(std::string_view((*it)->name), *it);
    }
    seen_head = head;
}

void sync_globals(Model& model) {
    ModelIndex& index = model.index();
    if (index.globals_valid && index.globals_head == model.procedure_list)
        return;
    index.globals.clear();
    index.globals_by_name.clear();
    std::size_t count = 0;
    for (const Procedure* p = model.procedure_list; p != nullptr; p = p->next) {
        for (const Variable* v = p->globals; v != nullptr; v = v->next)
            ++count;
    }
    // Room for a name each, so that the index's pointers stay valid.
    index.globals.reserve(count);
    for (Procedure* p = model.procedure_list; p != nullptr; p = p->next) {
        for (Variable* v = p->globals; v != nullptr; v = v->next) {
            GlobalsOfName* entry = index.globals_by_name.find(v->name);
            if (entry == nullptr) {
                entry = &index.globals.emplace_back();
                index.globals_by_name.assign(v->name, entry);
            }
            entry->variables.push_back(v);
        }
    }
    index.globals_valid = true;
    index.globals_head = model.procedure_list;
}

// The first global of the name that is neither discarded nor `skip`.
Variable* find_live_global(Model& model, std::string_view name, const Variable* skip) {
    sync_globals(model);
    GlobalsOfName* found = model.index().globals_by_name.find(name);
    if (found == nullptr)
        return nullptr;
    GlobalsOfName& entry = *found;
    const std::size_t count = entry.variables.size();
    while (entry.live_from < count && entry.variables[entry.live_from]->type == TYPE_DISCARDED) {
        ++entry.live_from;
    }
    for (std::size_t i = entry.live_from; i < count; ++i) {
        Variable* v = entry.variables[i];
        if (v != skip && v->type != TYPE_DISCARDED)
            return v;
    }
    return nullptr;
}

// Appends to a list whose remembered end may be stale (a list filled by
// hand) or null: the end is found again by walking from what is known.
template <typename Record>
void append_to_list(Record*& head, Record*& last, Record* record) {
    record->next = nullptr;
    if (head == nullptr) {
        head = record;
        last = record;
        return;
    }
    Record* end = last != nullptr ? last : head;
    while (end->next != nullptr)
        end = end->next;
    end->next = record;
    last = record;
}

}  // namespace

Model::Model(Host& h) : host(h) {}

ModelIndex& Model::index() {
    if (index_ == nullptr)
        index_ = std::make_unique<ModelIndex>();
    return *index_;
}

Model::~Model() {
    Procedure* p = procedure_list;
    while (p != nullptr) {
        Procedure* next = p->next;
        mdl_arena_free(p->locals_arena);
        mdl_arena_free(p->declarations_arena);
        p = next;
    }
    mdl_arena_free(procedure_pool);
    LanguageExtension* e = extension_list;
    while (e != nullptr) {
        LanguageExtension* next = e->next;
        host.release(e);
        e = next;
    }
    mdl_arena_free(name_arena);
}

Position mdl_position(const InternedName* file, std::int32_t line) {
    if (file == nullptr)
        return Position{{}, {}, line};
    return Position{file->text, file->host_path, line};
}

void mdl_create_name_arena(Program& program) {
    program.model.name_arena = mdl_arena_new(program.host, ARENA_BLOCK_SIZE);
    if (program.model.name_arena == nullptr)
        program.diag.report(MSG_NO_MEMORY, Position{});
}

namespace {

// Both texts are carved behind the record; the room is rounded up so that
// records carved after it stay aligned.
char* carve_text(char*& at, std::string_view text) {
    char* copy = at;
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    at += text.size() + 1;
    return copy;
}

}  // namespace

InternedName* mdl_intern_name(Program& program, std::string_view text, std::string_view host_path) {
    if (text.size() > INTERNED_NAME_MAX)
        text = text.substr(0, INTERNED_NAME_MAX);
    if (host_path.size() > INTERNED_NAME_MAX)
        host_path = {};  // too long to carve; the name alone still serves
    Model& model = program.model;
    ModelIndex& index = model.index();
    if (model.interned_names != index.names_head) {
        // A list replaced by hand: indexed anew from its front, so that of
        // two entries of one key the newer is found, as a walk finds it.
        index.names.clear();
        for (InternedName* n = model.interned_names; n != nullptr; n = n->next)
            index.names.add(n, txt_hash(entry_key(n)));
        index.names_head = model.interned_names;
    }
    // Both parts are at most INTERNED_NAME_MAX, so the key fits on the stack.
    char key_bytes[2 * INTERNED_NAME_MAX + 1];
    if (!text.empty())
        std::memcpy(key_bytes, text.data(), text.size());
    key_bytes[text.size()] = '\0';
    if (!host_path.empty())
        std::memcpy(key_bytes + text.size() + 1, host_path.data(), host_path.size());
    const std::string_view key(key_bytes, text.size() + 1 + host_path.size());
    const std::uint32_t hash = txt_hash(key);
    if (InternedName* found = index.names.find(key, hash))
        return found;

    if (model.name_arena == nullptr)
        model.name_arena = mdl_arena_new(program.host, ARENA_BLOCK_SIZE);
    constexpr std::size_t align = alignof(InternedName);
    const std::size_t room = (text.size() + host_path.size() + 2 + align - 1) / align * align;
    auto* entry = static_cast<InternedName*>(
        mdl_arena_alloc(model.name_arena, static_cast<std::uint16_t>(sizeof(InternedName) + room)));
    if (entry == nullptr) {
        program.diag.report(MSG_NO_MEMORY, program.here());
        return nullptr;
    }
    char* at = reinterpret_cast<char*>(entry + 1);
    entry->text = carve_text(at, text);
    entry->host_path = carve_text(at, host_path);
    entry->next = model.interned_names;
    model.interned_names = entry;
    index.names.add(entry, hash);
    index.names_head = entry;
    return entry;
}

// The record and both its Arenas, each with its first block, are one piece
// of the model's pool: most procedures need no heap block of their own.
Procedure* mdl_new_procedure(Program& program, std::string_view name, InternedName* file,
                             std::int32_t line) {
    Host& host = program.host;
    Model& model = program.model;
    constexpr std::size_t placed = mdl_arena_place_size(PROCEDURE_ARENA_ROOM);
    constexpr auto piece = static_cast<std::uint16_t>(sizeof(Procedure) + 2 * placed);
    if (model.procedure_pool == nullptr)
        model.procedure_pool = mdl_arena_new(host, PROCEDURE_POOL_BLOCK, piece * 4);
    auto* room = static_cast<char*>(mdl_arena_alloc(model.procedure_pool, piece));
    if (room == nullptr) {
        program.diag.report(MSG_NO_MEMORY, program.here());
        return nullptr;
    }
    auto* procedure = reinterpret_cast<Procedure*>(room);
    Arena* declarations =
        mdl_arena_place(host, room + sizeof(Procedure), ARENA_BLOCK_SIZE, PROCEDURE_ARENA_ROOM);
    Arena* locals = mdl_arena_place(host, room + sizeof(Procedure) + placed, ARENA_BLOCK_SIZE,
                                    PROCEDURE_ARENA_ROOM);
    std::memset(procedure, 0, sizeof(Procedure));
    txt_copy(procedure->name, sizeof procedure->name, name);
    procedure->file = file;
    procedure->line = line;
    procedure->header_file = file;
    procedure->declarations_arena = declarations;
    procedure->locals_arena = locals;
    procedure->next = program.model.procedure_list;
    program.model.procedure_list = procedure;
    return procedure;
}

Variable* mdl_new_variable(Program& program, Arena* arena, std::string_view name,
                           std::uint16_t type, InternedName* file, std::int32_t line) {
    auto* variable = static_cast<Variable*>(mdl_arena_alloc(arena, sizeof(Variable)));
    if (variable == nullptr) {
        program.diag.report(MSG_NO_MEMORY, program.here());
        return nullptr;
    }
    std::memset(variable, 0, sizeof(Variable));
    txt_copy(variable->name, sizeof variable->name, name);
    variable->type = type;
    variable->file = file;
    variable->line = line;
    return variable;
}

void mdl_add_parameter(Procedure* procedure, Variable* variable) {
    append_to_list(procedure->parameters, procedure->last_parameter, variable);
}

void mdl_add_local(Procedure* procedure, Variable* variable) {
    append_to_list(procedure->locals, procedure->last_local, variable);
}

void mdl_add_global(Model& model, Procedure* procedure, Variable* variable) {
    append_to_list(procedure->globals, procedure->last_global, variable);
    model.index().globals_valid = false;
}

void mdl_add_call_site(Procedure* procedure, CallSite* call) {
    append_to_list(procedure->calls, procedure->last_call, call);
}

void mdl_add_global_use(Procedure* procedure, GlobalUse* use) {
    use->next = procedure->global_uses;
    procedure->global_uses = use;
}

void mdl_release_locals(Procedure* procedure) {
    mdl_arena_free(procedure->locals_arena);
    procedure->locals_arena = nullptr;
    procedure->locals = nullptr;
    procedure->last_local = nullptr;
}

void mdl_release_declarations(Model& model, Procedure* procedure) {
    mdl_arena_free(procedure->declarations_arena);
    procedure->declarations_arena = nullptr;
    procedure->parameters = nullptr;
    procedure->globals = nullptr;
    procedure->calls = nullptr;
    procedure->global_uses = nullptr;
    procedure->last_parameter = nullptr;
    procedure->last_global = nullptr;
    procedure->last_call = nullptr;
    model.index().globals_valid = false;
}

Procedure* mdl_find_procedure(Model& model, std::string_view name) {
    ModelIndex& index = model.index();
    sync_front_index(index.procedures, index.procedures_head, model.procedure_list);
    return index.procedures.find(name);
}

Variable* mdl_find_global(Model& model, std::string_view name) {
    return find_live_global(model, name, nullptr);
}

Variable* mdl_find_other_global(Model& model, const Variable* variable) {
    return find_live_global(model, variable->name, variable);
}

Variable* mdl_find_variable(std::string_view name, Variable* first) {
    for (Variable* v = first; v != nullptr; v = v->next) {
        if (v->type != TYPE_DISCARDED && name == v->name)
            return v;
    }
    return nullptr;
}

LanguageExtension* mdl_find_extension(Model& model, std::string_view name) {
    if (model.extension_list == nullptr)
        return nullptr;  // the common case: a program without extensions
    ModelIndex& index = model.index();
    sync_front_index(index.extensions, index.extensions_head, model.extension_list);
    return index.extensions.find(name);
}

}  // namespace zs
