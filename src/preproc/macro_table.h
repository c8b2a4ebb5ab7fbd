// The macros of one preprocessor: a hash table of `Macro` entries, each with
// at most one heap-held `MacroDefinition`. #define and #undef, and the -D
// and -U settings through the same code, fill and empty it. A definition
// that would make a macro reach itself through the macros its text names
// is refused, so expansion needs no guard against endless recursion.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/hash_table.h"
#include "preproc/preprocessor.h"
#include "preproc/token_reader.h"

namespace zs {

/// Most parameters of a function-like macro.
inline constexpr int PP_MAX_PARAMS = 16;
/// Longest replacement text kept (characters).
inline constexpr int PP_DEFINITION_MAX = PP_LINE_SIZE - 1;
/// Entries per heap block and buckets of the macro table.
inline constexpr unsigned PP_MACRO_BLOCK = 32;
inline constexpr unsigned PP_MACRO_BUCKETS = 512;

/// A definition: the parameter count (-1 object-like, 0 to 16 function-
/// like) and the replacement text, stored right after the record in one
/// heap block; or, borrowed, one that the header cache holds.
struct MacroDefinition {
    std::int16_t param_count;
    bool borrowed;  ///< held by the header cache, not by this table: never released here
    char* text;
};

/// The data of one table entry; the name comes first, as the table needs.
struct Macro {
    char name[PP_NAME_LIMIT + 1];  ///< identifier or four-byte parameter mark
    MacroDefinition* definition;   ///< null while being built or torn down
    std::uint32_t harmless_pass;   ///< circularity pass that found it harmless
};

/// Adds a name to the set of names definitions have named (made at the
/// first). Returns PP_OK or -10109 (not reported).
int pp_note_named_name(Preprocessor* pp, std::string_view name);

/// The #define handler; `text` is the rest of the directive line.
/// Returns PP_OK or a message code (reported).
int pp_dir_define(Preprocessor* pp, const char* text, int index);
/// The #undef handler. Returns PP_OK or a message code (reported); an
/// undefined name is only a warning.
int pp_dir_undef(Preprocessor* pp, const char* text, int index);
/// A -D text: NAME, NAME=VALUE or NAME(A)=A+1 (the first '=' becomes a blank).
int pp_define_text(Preprocessor* pp, const char* text);
/// A -U text: as #undef on the name.
int pp_undefine_text(Preprocessor* pp, const char* name);

/// The circularity test of a macro just given its definition: 1 when the
/// macros its text names (and theirs, and so on, to any depth) lead back
/// to it, 0 when not, -10109 without memory (not reported). Notes the
/// names of the text for later tests.
int pp_is_circular(Preprocessor* pp, const Macro* macro);

/// The macro of a name (compared exactly), or null. Inline, since every
/// identifier of every line is looked up and nearly none is a macro.
inline Macro* pp_find_macro(const Preprocessor* pp, std::string_view name) {
    if (!txt_hash_may_hold(*pp->macros, name))
        return nullptr;
    return static_cast<Macro*>(txt_hash_find(*pp->macros, name));
}
/// Releases a macro's definition and takes it out of the table.
void pp_remove_macro(Preprocessor* pp, Macro* macro);
/// Releases every macro's definition and empties the table and the set of
/// named names, keeping both for another file.
void pp_clear_macros(Preprocessor* pp);
/// Releases every macro and the table (closing).
void pp_release_macros(Preprocessor* pp);

}  // namespace zs
