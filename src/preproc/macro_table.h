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
/// Deepest chain of macros naming macros that the circularity test and
/// expansion follow; a deeper chain is treated as circular (at #define)
/// or fails the line (at expansion), so no input can exhaust the stack.
/// Kept below 200 so that a call level (from 48) never wraps its low byte.
inline constexpr int PP_MACRO_DEPTH_MAX = 190;
/// Entries per heap block and buckets of the macro table.
inline constexpr unsigned PP_MACRO_BLOCK = 32;
inline constexpr unsigned PP_MACRO_BUCKETS = 512;

/// A definition: the parameter count (-1 object-like, 0 to 16 function-
/// like) and the replacement text, stored right after the record in one
/// heap block.
struct MacroDefinition {
    std::int16_t param_count;
    char* text;
};

/// The data of one table entry; the name comes first, as the table needs.
struct Macro {
    char name[PP_NAME_LIMIT + 1];  ///< identifier or four-byte parameter mark
    MacroDefinition* definition;   ///< null while being built or torn down
    std::uint32_t harmless_pass;   ///< circularity pass that found it harmless
};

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

/// True when the macros named in `macro`'s text (and theirs, and so on)
/// lead to `target`, or the chain is deeper than PP_MACRO_DEPTH_MAX.
bool pp_is_circular(Preprocessor* pp, const Macro* target, const Macro* macro, int depth);

/// The macro of a name (compared exactly), or null. Inline, since every
/// identifier of every line is looked up and nearly none is a macro.
inline Macro* pp_find_macro(const Preprocessor* pp, std::string_view name) {
    if (!txt_hash_may_hold(*pp->macros, name))
        return nullptr;
    return static_cast<Macro*>(txt_hash_find(*pp->macros, name));
}
/// Releases a macro's definition and takes it out of the table.
void pp_remove_macro(Preprocessor* pp, Macro* macro);
/// Releases every macro and the table (closing).
void pp_release_macros(Preprocessor* pp);

}  // namespace zs
