// The body pass. Each file is read once more, from what the declaration
// pass recorded of it (source_reader.h): a header search (APP ... ENDA
// blocks passed over), then the body of the procedure found, line by line,
// until ENDP or the end of the file, then the next header. Every body line
// is tokenized and walked twice: once for names, once for calls.
//
// The lookups keep the order the model's lists give (parameters, then
// locals, then the globals this body already uses, then every global), but
// each per-body list is mirrored in a small hash table that is emptied in
// O(1) at every body start, so a long body with many names stays linear.
// The tables point at names that live at least as long as the body: the
// model's variables and procedures, and the report entries carved from
// `body_arena`.
#include "checks/body_pass.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "checks/pass_observer.h"
#include "model/input_lists.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/program.h"
#include "model/source_reader.h"
#include "model/tokenizer.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs {

namespace {

// Levels below a token that the checks follow. The tokenizer never builds
// more than its 99 levels above the top one; the bound only keeps a
// hand-built tree from recursing without end.
constexpr int CHK_MAX_LEVELS = TOK_MAX_DEPTH + 1;

// Name -> record of one body's list. Only the first record of a name is
// kept, as a walk of the list from its front finds it. Emptied by bumping
// the generation, so clearing costs nothing however large the table grew.
class NameTable {
  public:
    void clear() {
        ++generation_;
        count_ = 0;
    }

    void* find(std::string_view name, std::uint32_t hash) const {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.generation != generation_)
                return nullptr;
            if (s.hash == hash && name == s.name)
                return s.value;
        }
    }

    // `name` must outlive the body (it is not copied).
    void add_first(const char* name, void* value) {
        std::string_view key(name);
        const std::uint32_t hash = txt_hash(key);
        if (find(key, hash) != nullptr)
            return;
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        place(Slot{name, value, hash, generation_});
        ++count_;
    }

  private:
    struct Slot {
        const char* name = nullptr;
        void* value = nullptr;
        std::uint32_t hash = 0;
        std::uint32_t generation = 0;
    };

    void place(const Slot& slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].generation == generation_) {
            i = (i + 1) & mask;
        }
        slots_[i] = slot;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& s : old) {
            if (s.generation == generation_)
                place(s);
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::uint32_t generation_ = 1;
};

// Indexes of the body being checked, mirroring its lists.
struct BodyIndexes {
    NameTable parameters;
    NameTable locals;
    NameTable global_uses;
    NameTable calls;
    NameTable reported_globals;     // names given error 3 in this body
    NameTable reported_procedures;  // names given error 5 in this body

    /// Empties every table for the next body.
    void clear() {
        parameters.clear();
        locals.clear();
        global_uses.clear();
        calls.clear();
        reported_globals.clear();
        reported_procedures.clear();
    }
};

// The pass over every body of the program. Per-body state lives here, only
// while one body is checked: the names already reported (errors 3 and 5
// are given once per body) in `body_arena`, the VECTOR block flag and the
// indexes.
struct BodyPass {
    BodyPass(Program& p, PassObserver* o) : program(p), model(p.model), observer(o) {}
    ~BodyPass() { mdl_arena_free(body_arena); }
    BodyPass(const BodyPass&) = delete;
    BodyPass& operator=(const BodyPass&) = delete;

    Program& program;
    Model& model;
    PassObserver* observer;          // told of every call and global use, or null
    SourceReader* reader = nullptr;  // the file being read
    // Made at the first report of the pass, emptied when each body ends.
    Arena* body_arena = nullptr;
    bool in_vector_block = false;  // between VECTOR and ENDV
    BodyIndexes ix;

    [[noreturn]] void no_memory() { program.no_memory(); }

    void report(int code, ...) {
        va_list args;
        va_start(args, code);
        program.diag.vreport(code, program.here(), args);
        va_end(args);
    }

    // The file name of the line being read, interned: the position stored with
    // a first call or a first use.
    InternedName* current_file_name() { return reader->file_name(); }

    std::int32_t current_line() { return reader->line(); }

    void body_start(Procedure* procedure) {
        in_vector_block = false;
        ix.clear();
        for (Variable* v = procedure->parameters; v != nullptr; v = v->next) {
            if (v->type != TYPE_DISCARDED)
                ix.parameters.add_first(v->name, v);
        }
        for (Variable* v = procedure->locals; v != nullptr; v = v->next) {
            if (v->type != TYPE_DISCARDED)
                ix.locals.add_first(v->name, v);
        }
        // A procedure's lists are empty when its first body starts; a body read
        // again (a second header of the same name) goes on with what it has.
        for (GlobalUse* u = procedure->global_uses; u != nullptr; u = u->next) {
            ix.global_uses.add_first(u->global->name, u);
        }
        for (CallSite* c = procedure->calls; c != nullptr; c = c->next) {
            ix.calls.add_first(c->callee->name, c);
        }
    }

    // Warnings 103 and 101 at the position where the body ended, then the
    // locals and the per-body state are released.
    void body_end(Procedure* procedure) {
        for (Variable* v = procedure->parameters; v != nullptr; v = v->next) {
            if ((v->type & TYPE_USED) == 0)
                report(MSG_PARAMETER_UNUSED, v->name, procedure->name);
        }
        for (Variable* v = procedure->locals; v != nullptr; v = v->next) {
            if ((v->type & TYPE_USED) == 0)
                report(MSG_LOCAL_UNUSED, v->name, procedure->name);
        }
        mdl_release_locals(procedure);
        mdl_arena_reset(body_arena);
        ix.clear();
    }

    // Notes `name` in a table of reported names, its entry carved from
    // `body_arena` with the position of the report. True when the name is
    // new (the caller then reports it); false when it was reported before
    // in this body.
    bool note_reported(NameTable& table, std::string_view name, std::uint32_t hash) {
        if (table.find(name, hash) != nullptr)
            return false;
        if (body_arena == nullptr) {
            body_arena = mdl_arena_new(program.host, ARENA_BLOCK_SIZE);
            if (body_arena == nullptr)
                no_memory();
        }
        Variable* entry =
            mdl_new_variable(program, body_arena, name, 0, current_file_name(), current_line());
        if (entry == nullptr)
            no_memory();
        table.add_first(entry->name, entry);
        return true;
    }

    static bool is_memory_name(const Token* t) {
        return (t->attribute & TYPE_ARRAY) == 0 && t->text[0] == 'M' && is_digit(t->text[1]) &&
               t->text[2] == '\0';
    }

    // One name token: fields and memories are no variables; otherwise the
    // lookups in their order, the array test, the used flag and, for a global
    // found only among all globals, a new global use. False when an array
    // mismatch ends the level.
    bool check_name(Procedure* procedure, const Token* t) {
        if (t->text[0] != '\0' && t->text[1] == '.')
            return true;  // a field of a logical file
        if (is_memory_name(t))
            return true;
        const std::string_view name(t->text);
        const std::uint32_t hash = txt_hash(name);
        Variable* found = static_cast<Variable*>(ix.parameters.find(name, hash));
        if (found == nullptr)
            found = static_cast<Variable*>(ix.locals.find(name, hash));
        bool only_global = false;
        bool found_in_uses = false;
        if (found == nullptr) {
            if (auto* use = static_cast<GlobalUse*>(ix.global_uses.find(name, hash))) {
                found = use->global;
                found_in_uses = true;
            }
        }
        if (found == nullptr) {
            found = mdl_find_global(model, name);
            only_global = found != nullptr;
        }
        if (found == nullptr) {
            if (note_reported(ix.reported_globals, name, hash))
                report(MSG_GLOBAL_MISSING, t->text);
            return true;
        }
        const bool token_array = (t->attribute & TYPE_ARRAY) != 0;
        const bool variable_array = (found->type & TYPE_ARRAY) != 0;
        if (token_array != variable_array) {
            report(variable_array ? MSG_IS_ARRAY : MSG_NOT_ARRAY, found->name);
            return false;
        }
        found->type |= TYPE_USED;
        if (observer != nullptr && (only_global || found_in_uses))
            observer->global_use(procedure, found, program.here());
        if (only_global) {
            auto* use = procedure->declarations_arena == nullptr
                            ? nullptr
                            : static_cast<GlobalUse*>(mdl_arena_alloc(procedure->declarations_arena,
                                                                      sizeof(GlobalUse)));
            if (use == nullptr)
                no_memory();
            use->global = found;
            use->file = current_file_name();
            use->line = current_line();
            use->next = nullptr;
            mdl_add_global_use(procedure, use);
            ix.global_uses.add_first(found->name, use);
        }
        return true;
    }

    void names_level(Procedure* procedure, Token* first, int level) {
        if (level > CHK_MAX_LEVELS)
            return;
        Token* t = first;
        while (t != nullptr) {
            const std::int16_t kind = t->kind;
            if (kind == TOK_SEPARATOR) {
                t = t->next;
                continue;
            }
            if (in_vector_block) {
                if (kind == KW_ENDP || kind == KW_VECTOR)
                    report(MSG_MISSING_ENDV);
                else if (kind == KW_ENDV)
                    in_vector_block = false;
                t = t->next;
                continue;
            }
            if (kind == KW_VECTOR) {
                in_vector_block = true;
            } else if (kind == KW_LOCAL || kind == KW_GLOBAL || kind == KW_USE ||
                       kind == KW_ONERR || kind == KW_GOTO) {
                // Declarations, logical file letters and labels are no uses.
                while (t != nullptr && t->kind != TOK_SEPARATOR) {
                    t = t->next;
                }
                continue;
            } else if (kind == KW_OPEN || kind == KW_OPENR || kind == KW_CREATE) {
                // Only the file name is an expression; the file letter and the
                // field names after it are declarations.
                Token* c = t->first_child;
                while (c != nullptr && c->kind != TOK_COMMA && c->kind != TOK_SEPARATOR) {
                    c = c->next;
                }
                if (c != nullptr && c->kind == TOK_COMMA) {
                    for (; c != nullptr && c->kind != TOK_SEPARATOR; c = c->next) {
                        c->kind = TOK_SEPARATOR;
                    }
                }
            } else if (kind == TOK_NAME) {
                if (!check_name(procedure, t))
                    return;
            }
            if (t->first_child != nullptr)
                names_level(procedure, t->first_child, level + 1);
            t = t->next;
        }
    }

    // Checks the arguments of a call of a procedure against its parameters.
    void check_procedure_arguments(const Procedure* callee, const Token* call) {
        const Token* arg = call->first_child;
        int n = 1;
        for (const Variable* p = callee->parameters; p != nullptr; p = p->next, ++n) {
            const std::uint16_t a = chk_argument_type(program, arg, &arg);
            if (a == ARG_ABSENT) {
                report(MSG_ARGUMENT_COUNT, callee->name);
                return;
            }
            if ((p->type & TYPE_COMPARE_MASK) != a)
                report(MSG_ARGUMENT_TYPE, n, callee->name);
        }
        if (chk_argument_type(program, arg, &arg) != ARG_ABSENT)
            report(MSG_ARGUMENT_COUNT, callee->name);
    }

    // Checks the arguments of a call of an extension against its type list. An
    // entry written as an array (X()) is compared by its type code alone:
    // argument types never carry the array flag.
    void check_extension_arguments(const LanguageExtension* ext, const Token* call) {
        const Token* arg = call->first_child;
        for (int n = 1; n <= CHK_EXTENSION_ARGS; ++n) {
            const std::uint16_t a = chk_argument_type(program, arg, &arg);
            const std::uint16_t raw = ext->argument_types[n - 1];
            const std::uint16_t e = raw & static_cast<std::uint16_t>(~TYPE_ARRAY);
            if (a == ARG_ABSENT) {
                if (raw != 0 && e != TYPE_REST)
                    report(MSG_ARGUMENT_COUNT, ext->name);
                return;
            }
            if (raw == 0) {
                report(MSG_ARGUMENT_COUNT, ext->name);
                return;
            }
            if (e >= TYPE_FLOAT && e <= TYPE_STRING) {
                if (a != e)
                    report(MSG_ARGUMENT_TYPE, n, ext->name);
            } else if (e == TYPE_REST) {
                return;
            } else if (e != TYPE_ANY) {
                report(MSG_INVALID_TYPE, static_cast<int>(raw));
                return;
            }
        }
        report(MSG_ARGUMENT_COUNT, ext->name);
    }

    // Records the first call of `callee` in `caller`'s body.
    void record_call(Procedure* caller, Procedure* callee) {
        const std::string_view name(callee->name);
        if (ix.calls.find(name, txt_hash(name)) != nullptr)
            return;
        auto* call = caller->declarations_arena == nullptr
                         ? nullptr
                         : static_cast<CallSite*>(
                               mdl_arena_alloc(caller->declarations_arena, sizeof(CallSite)));
        if (call == nullptr)
            no_memory();
        call->callee = callee;
        call->file = current_file_name();
        call->line = current_line();
        call->next = nullptr;
        mdl_add_call_site(caller, call);
        ix.calls.add_first(callee->name, call);
    }

    bool calls_level(Procedure* procedure, Token* first, int level) {
        if (level > CHK_MAX_LEVELS)
            return false;
        for (Token* t = first; t != nullptr; t = t->next) {
            if (t->kind == KW_ENDP)
                return true;
            if (t->kind == TOK_PROC_NAME) {
                if (const LanguageExtension* ext = mdl_find_extension(model, t->text)) {
                    check_extension_arguments(ext, t);
                    if (observer != nullptr)
                        observer->extension_call(procedure, ext, program.here());
                } else if (Procedure* callee = mdl_find_procedure(model, t->text)) {
                    ++callee->call_count;
                    check_procedure_arguments(callee, t);
                    record_call(procedure, callee);
                    if (observer != nullptr)
                        observer->procedure_call(procedure, callee, program.here());
                } else {
                    const std::string_view name(t->text);
                    if (note_reported(ix.reported_procedures, name, txt_hash(name)))
                        report(MSG_PROCEDURE_MISSING, t->text);
                }
            }
            if (t->first_child != nullptr && calls_level(procedure, t->first_child, level + 1))
                return true;
        }
        return false;
    }

    bool read_line(char* line) { return reader->read_line(line); }

    void tokenize(char* line) {
        tok_tokenize_line(program, reader->position(), line, TOK_MODE_SOURCE);
    }

    Token* tokens() const { return program.tokens.first; }

    // After error 19: the rest of the file is read; up to the first ENDP each
    // PROC at the top level of a line is error 40.
    void skip_after_bad_header(char* line) {
        bool endp_met = false;
        while (read_line(line)) {
            tokenize(line);
            for (const Token* t = tokens(); t != nullptr && !endp_met; t = t->next) {
                if (t->kind == KW_PROC)
                    report(MSG_PROC_ENDP_MISMATCH);
                else if (t->kind == KW_ENDP)
                    endp_met = true;
            }
        }
    }

    void check_file(SourceFile* file);
};

}  // namespace

// Only entries read as source (ZEL or PPO) are checked; compiled objects
// and data files in the list are not read.
void chk_body_pass(Program& program, PassObserver* observer) {
    BodyPass pass(program, observer);
    for (SourceFile* f = program.sources.first; f != nullptr; f = f->next) {
        if (inp_is_source(f))
            pass.check_file(f);
    }
    program.tokens.release();
}

// Header search, bodies and the end of the file. Traps: a header keeps the
// file's alias only while the file shows no PROC header (one procedure per
// file); a header after the ENDP of a file whose first header had no PROC
// names no declared procedure and is error 19, like a malformed one; error
// 41 is due only when the last body ran into the end of a PROC style file;
// every line of an APP block is passed over, the ENDA line too.
void BodyPass::check_file(SourceFile* file) {
    SourceReader source(program);
    if (!source.replay(file))
        return;
    ReadingScope reading(program, source);
    struct Reading {
        BodyPass& pass;
        ~Reading() { pass.reader = nullptr; }
    } reading_scope{*this};
    reader = &source;

    char line[PP_LINE_SIZE] = {};
    bool in_app = false;
    bool proc_style = false;
    bool last_body_hit_eof = false;

    while (read_line(line)) {
        tokenize(line);
        const Token* first = tokens();
        if (first == nullptr)
            continue;
        if (in_app) {
            if (first->kind == KW_ENDA)
                in_app = false;
            continue;
        }
        if (first->kind == KW_APP) {
            in_app = true;
            continue;
        }

        const Token* h = first;
        if (h->kind == KW_PROC) {
            proc_style = true;
            h = h->first_child;
        }
        if (h == nullptr || h->kind != TOK_PROC_NAME) {
            report(MSG_BAD_PROCEDURE_DEFINITION);
            skip_after_bad_header(line);
            break;
        }
        const char* name = !proc_style && file->alias[0] != '\0' ? file->alias : h->text;
        Procedure* procedure = mdl_find_procedure(model, name);
        if (procedure == nullptr) {
            // A further header in a file of one procedure, which the
            // declaration pass never read: no procedure to check it as.
            report(MSG_BAD_PROCEDURE_DEFINITION);
            skip_after_bad_header(line);
            break;
        }

        body_start(procedure);
        bool endp = false;
        while (read_line(line)) {
            tokenize(line);
            names_level(procedure, tokens(), 0);
            if (calls_level(procedure, tokens(), 0)) {
                endp = true;
                break;
            }
        }
        body_end(procedure);
        last_body_hit_eof = !endp;
        if (!endp)
            break;
    }

    if (proc_style && last_body_hit_eof)
        report(MSG_NO_ENDP);
    source.finish();
}

// The type of one argument: the widest numeric type of its typed tokens
// (floating point over long over integer), or a string when every typed
// token is a string. Operators, labels and statement keywords (which have
// no value, as CLS in SUB:(X,CLS)) carry no type; children are not looked
// at (the type of a call or a subscripted name is its own).
std::uint16_t chk_argument_type(Program& program, const Token* first, const Token** following) {
    auto report = [&program](int code, auto... args) {
        program.diag.report(code, program.here(), args...);
    };
    if (first == nullptr || first->kind == TOK_SEPARATOR) {
        *following = first;
        return ARG_ABSENT;
    }
    std::uint16_t s = TYPE_NONE;
    const Token* t = first;
    for (; t != nullptr && t->kind != TOK_COMMA && t->kind != TOK_SEPARATOR; t = t->next) {
        const std::int16_t kind = t->kind;
        if (!(kind >= 0 || kind == TOK_NAME || kind == TOK_PROC_NAME || kind == TOK_CONSTANT))
            continue;
        const std::uint16_t type =
            t->attribute & static_cast<std::uint16_t>(~(TYPE_ARRAY | TYPE_USED));
        if (type == TYPE_NONE && kind >= 1 && kind <= KEYWORD_COUNT)
            continue;
        switch (type) {
            case TYPE_FLOAT:
                if (s == TYPE_STRING)
                    report(MSG_TYPES_MIXED);
                else
                    s = TYPE_FLOAT;
                break;
            case TYPE_INTEGER:
                if (s == TYPE_STRING)
                    report(MSG_TYPES_MIXED);
                else if (s != TYPE_FLOAT && s != TYPE_LONG)
                    s = TYPE_INTEGER;
                break;
            case TYPE_LONG:
                if (s == TYPE_STRING)
                    report(MSG_TYPES_MIXED);
                else if (s != TYPE_FLOAT)
                    s = TYPE_LONG;
                break;
            case TYPE_STRING:
                if (s == TYPE_NONE || s == TYPE_STRING)
                    s = TYPE_STRING;
                else
                    report(MSG_TYPES_MIXED);
                break;
            default:
                report(MSG_INVALID_TYPE, static_cast<int>(type));
                break;
        }
    }
    *following = t != nullptr && t->kind == TOK_COMMA ? t->next : t;
    return s;
}

}  // namespace zs
