// The body pass: the second reading of every ZEL or PPO source file. Each
// procedure's statements are read line by line; every name is resolved
// against the procedure's parameters and locals and the program's globals
// (marking what is used), every call is checked against its callee (a
// language extension or a procedure) for the number and types of its
// arguments, and each procedure collects the globals it uses and the
// procedures it calls, at their first use or call. At the end of a body the
// unused parameters and locals are warned about and the locals released.
//
// The per-body state (`body_arena` and the lists of names already reported)
// lives only while one body is checked, so memory grows with the globals,
// calls and global uses of the program only.
#pragma once

#include <cstdint>

namespace zs {

struct Arena;
struct Procedure;
struct SourceFile;
struct Token;
struct Variable;

/// Result of `chk_argument_type` when there is no further argument.
inline constexpr std::uint16_t ARG_ABSENT = 0;
/// Most arguments an extension call is checked for.
inline constexpr int CHK_EXTENSION_ARGS = 128;

/// Per-body state, valid while one procedure's body is checked.
extern Arena* body_arena;              ///< released when the body ends
extern Variable* reported_globals;     ///< names given error 3 in this body
extern Variable* reported_procedures;  ///< names given error 5 in this body
extern bool in_vector_block;           ///< between VECTOR and ENDV

/// The pass over every entry of `source_files` whose extension is ZEL or
/// PPO (in any letter case), in list order.
void chk_body_pass();

/// One source file: header search (APP blocks passed over), then each
/// body, until the end of the file. Leaves `current_preprocessor` null.
void chk_body_file(SourceFile* file);

/// Name checks of the level that begins at `first` and every level below
/// it. May turn the later arguments of OPEN, OPENR and CREATE into
/// separators so that only the file name is checked.
void chk_names(Procedure* procedure, Token* first);

/// Call checks of the level that begins at `first` and every level below
/// it; true when an ENDP token was met (the rest is then left unchecked).
bool chk_calls(Procedure* procedure, Token* first);

/// The type of the argument that begins at `first` (TYPE_FLOAT to
/// TYPE_NONE), or ARG_ABSENT when `first` is null or a separator. In
/// `*following`: the first token of the next argument, or where scanning
/// stopped. Reports error 13 for mixed string and numeric tokens and error
/// 201 (fatal) for a token of any other type.
std::uint16_t chk_argument_type(const Token* first, const Token** following);

/// Forgets the per-body state (tests only).
void chk_body_reset();

}  // namespace zs
