// The program model: one `Procedure` per declared procedure with its
// parameters, locals, globals, call sites and global uses, the shared file
// names (`InternedName`), the language extensions, and the lookups by name
// that every later phase uses.
//
// Lists are plain singly linked chains whose orders decide the order of
// messages: `procedure_list` runs newest first, variables and call sites in
// source order, global uses newest first. The lookups keep exactly the
// results of walking those chains, but go through hash indexes so that a
// program of many procedures stays linear:
//  - procedures and extensions are only ever put at the front of their
//    lists; the index catches up with new heads at the next lookup, so
//    records pushed by hand are found too;
//  - globals must be added with `mdl_add_global` and released with
//    `mdl_release_declarations` (or `mdl_new_procedure` for new procedures),
//    which mark the index for rebuilding; `TYPE_DISCARDED`, which the clash
//    check writes straight into a type word, is tested at lookup time.
//
// A `Model` owns every record it holds: the procedures with their Arenas,
// the names and the extensions are released with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/diagnostics.h"
#include "model/arena.h"

namespace zs {

class Host;
class Program;

/// Type words of variables (1 to 4 plus flags) and type codes of keywords,
/// tokens and extension arguments (1 to 7).
inline constexpr std::uint16_t TYPE_FLOAT = 1;
inline constexpr std::uint16_t TYPE_INTEGER = 2;
inline constexpr std::uint16_t TYPE_LONG = 3;
inline constexpr std::uint16_t TYPE_STRING = 4;
inline constexpr std::uint16_t TYPE_NONE = 5;  ///< no value (statements, operators)
inline constexpr std::uint16_t TYPE_ANY = 6;   ///< extension argument of any type
inline constexpr std::uint16_t TYPE_REST = 7;  ///< any number of further arguments
inline constexpr std::uint16_t TYPE_ARRAY = 0x40;
inline constexpr std::uint16_t TYPE_USED = 0x80;
/// Whole-word value of a global that duplicates another; lookups skip it.
inline constexpr std::uint16_t TYPE_DISCARDED = 0xFFF4;
/// Mask applied to both type words before they are compared.
inline constexpr std::uint16_t TYPE_COMPARE_MASK = 0xFF7F;

/// Room of a procedure name: 13 characters from a token, or a 13-character
/// alias with its ':', and a terminator.
inline constexpr std::size_t PROC_NAME_SIZE = 15;
/// Room of a variable name: the whole token text (13) and a terminator.
inline constexpr std::size_t VAR_NAME_SIZE = 14;
/// Room of an extension name (13 characters and a terminator).
inline constexpr std::size_t EXT_NAME_SIZE = 14;
/// Room of the first block of a procedure's Arenas: most procedures hold a
/// few parameters, locals and calls, and more blocks come as needed.
inline constexpr std::uint16_t PROCEDURE_ARENA_ROOM = 128;
/// Longest interned text; longer ones are cut.
inline constexpr std::size_t INTERNED_NAME_MAX = 255;
/// Most arguments of a language extension; its list ends with a 0 entry.
inline constexpr int LEX_MAX_ARGS = 127;

/// One shared copy of a file name, with the file as the host opened it.
struct InternedName {
    const char* text;       ///< held whole, carved with the record
    const char* host_path;  ///< likewise; empty when not known
    InternedName* next;
};

/// A parameter, local or global.
struct Variable {
    char name[VAR_NAME_SIZE];  ///< with its suffix, without '(' or dimensions
    std::uint16_t type;        ///< type word
    InternedName* file;        ///< file of the declaration (an included one if so)
    std::int32_t line;         ///< line of the declaration in that file
    Variable* next;
};

struct Procedure;

/// A called procedure, one per callee, at its first call.
struct CallSite {
    Procedure* callee;
    InternedName* file;
    std::int32_t line;
    CallSite* next;
};

/// A global of another procedure that this one uses, at its first use.
struct GlobalUse {
    Variable* global;
    InternedName* file;
    std::int32_t line;
    GlobalUse* next;
};

/// A declared procedure, carved from the model's pool.
struct Procedure {
    char name[PROC_NAME_SIZE];  ///< with suffix and ':' (CALC%:)
    InternedName* file;         ///< source file name without directory (for the reports)
    std::int32_t line;          ///< line of the header in `header_file`
    InternedName* header_file;  ///< file of the header: an included one if so
    std::uint32_t call_count;   ///< resolved calls of this procedure
    std::uint8_t reached;       ///< set by the call-tree walk
    Arena* locals_arena;
    Arena* declarations_arena;  ///< parameters, globals, call sites, global uses
    Variable* parameters;       ///< header order
    Variable* locals;           ///< declaration order
    Variable* globals;          ///< declaration order
    CallSite* calls;            ///< first-call order
    GlobalUse* global_uses;     ///< newest first
    Procedure* next;            ///< next older procedure
    // Ends of the appended lists, kept by the mdl_add_* operations so that
    // appending stays O(1); a stale or null end is found again by walking.
    Variable* last_parameter;
    Variable* last_local;
    Variable* last_global;
    CallSite* last_call;
};

/// A language extension read from a definition file.
struct LanguageExtension {
    char name[EXT_NAME_SIZE];  ///< with suffix and ':' (MYEXT%:)
    std::uint16_t result_type;
    /// Argument types in order, then a 0 entry.
    std::uint16_t argument_types[LEX_MAX_ARGS + 1];
    LanguageExtension* next;  ///< next older extension
};

struct ModelIndex;

/// The program model of one run: the roots of its lists and the indexes of
/// the lookups.
class Model {
  public:
    explicit Model(Host& host);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    Host& host;
    Procedure* procedure_list = nullptr;          ///< newest first
    InternedName* interned_names = nullptr;       ///< newest first
    Arena* name_arena = nullptr;                  ///< holds every InternedName
    Arena* procedure_pool = nullptr;              ///< holds the procedures made by the model
    LanguageExtension* extension_list = nullptr;  ///< newest first
    /// The lookup indexes, made on first use (so that a session is made
    /// without the heap, and running out of memory happens inside a run).
    ModelIndex& index();

  private:
    std::unique_ptr<ModelIndex> index_;
};

/// A message position at a stored file and line (an empty name for none).
Position mdl_position(const InternedName* file, std::int32_t line);

/// Creates the model's `name_arena`; error 200 (fatal, unpositioned) if that
/// fails.
void mdl_create_name_arena(Program& program);

/// The entry of a file name and host path, existing or new (byte-exact,
/// case-sensitive). Error 200 at the position being read when no room can
/// be carved.
InternedName* mdl_intern_name(Program& program, std::string_view text,
                              std::string_view host_path = {});

/// A new procedure from the heap with both Arenas, empty lists, call count
/// 0, put at the front of `procedure_list`; its header is taken to be in
/// `file` until the caller says otherwise. The name is cut to
/// PROC_NAME_SIZE - 1. Error 200 at the position being read on failure.
Procedure* mdl_new_procedure(Program& program, std::string_view name, InternedName* file,
                             std::int32_t line);

/// A variable carved from `arena` (name cut to VAR_NAME_SIZE - 1), not yet
/// in any list. Error 200 at the position being read on failure.
Variable* mdl_new_variable(Program& program, Arena* arena, std::string_view name,
                           std::uint16_t type, InternedName* file, std::int32_t line);

/// Appends at the end of the procedure's list.
void mdl_add_parameter(Procedure* procedure, Variable* variable);
void mdl_add_local(Procedure* procedure, Variable* variable);
void mdl_add_global(Model& model, Procedure* procedure, Variable* variable);
void mdl_add_call_site(Procedure* procedure, CallSite* call);
/// Puts a global use at the front of the procedure's list.
void mdl_add_global_use(Procedure* procedure, GlobalUse* use);

/// Releases the locals arena and empties the locals list.
void mdl_release_locals(Procedure* procedure);
/// Releases the declarations arena and empties parameters, globals, call
/// sites and global uses.
void mdl_release_declarations(Model& model, Procedure* procedure);

/// The procedure of that full name (with suffix and ':'), newest first.
Procedure* mdl_find_procedure(Model& model, std::string_view name);
/// The first non-discarded global of that name: procedures newest first,
/// globals in declaration order.
Variable* mdl_find_global(Model& model, std::string_view name);
/// As `mdl_find_global` for the variable's name, skipping the variable itself.
Variable* mdl_find_other_global(Model& model, const Variable* variable);
/// The first non-discarded variable of that name in the list from `first`.
Variable* mdl_find_variable(std::string_view name, Variable* first);
/// The extension of that name (with suffix and ':'), newest first.
LanguageExtension* mdl_find_extension(Model& model, std::string_view name);

}  // namespace zs
