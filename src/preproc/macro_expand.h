// Macro expansion of one line (or one #if expression) into a caller's
// buffer. Each token is copied to the output; a macro name is replaced by
// its definition, expanded in place. The arguments of a function-like
// macro become temporary object-like macros named by parameter marks whose
// level part is the call level, so a mark in a definition finds the
// argument of its own call; they are removed when that call is expanded.
#pragma once

#include <cstdint>

#include "preproc/macro_table.h"
#include "preproc/preprocessor.h"

namespace zs {

/// The call level with which `pp_read_line` and #if start.
inline constexpr std::int32_t PP_LINE_CALL_LEVEL = 48;
inline constexpr std::int32_t PP_IF_CALL_LEVEL = 0;
/// Highest call level a mark can carry (four 7-bit digits); a deeper
/// nesting of calls fails the line as one that does not fit.
inline constexpr std::int32_t PP_CALL_LEVEL_MAX = (1 << 28) - 1;
/// Macro replacements in one top-level expansion beyond twice the macros
/// in the table: past them the line fails as one that does not fit. Any
/// chain of macros, however deep, can be expanded twice on one line; only
/// definitions that share names (and so could take exponential time while
/// writing nothing) run out.
inline constexpr std::int32_t PP_EXPANSION_BUDGET = 200000;
/// Longest text of one macro argument (characters).
inline constexpr int PP_ARGUMENT_MAX = PP_LINE_SIZE - 1;
/// Status of `pp_expand` when the expansion does not fit the room (or runs
/// out of replacements); nothing is reported.
inline constexpr int PP_EXPANSION_TOO_LONG = -5;

/// Expands `input` into `output` (room for `room` bytes with the NUL), with
/// the call level counter `level`. In #if mode an identifier that names no
/// macro becomes 0 and a macro with an empty text becomes 1. Returns the
/// characters written, PP_EXPANSION_TOO_LONG, or PP_LINE_FAILED (after a
/// message).
int pp_expand(Preprocessor* pp, char* output, int room, const char* input, std::int32_t& level,
              bool if_mode);

/// Reads the argument list of a call of `def` at `pos` (just after the
/// name) and defines the arguments. Returns 0 (`pos` after the ')') or 1
/// (reported).
int pp_collect_arguments(Preprocessor* pp, const char*& pos, const MacroDefinition* def,
                         std::int32_t& level);

/// Writes the name of argument `index` of the call at `level` into `name`
/// (room for PARAM_WIDE_SIZE bytes); returns its length: four bytes for a
/// level one byte can carry, eight otherwise.
int pp_argument_name(char* name, int index, std::int32_t level);

}  // namespace zs
