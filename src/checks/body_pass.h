// The body pass: the second reading of every ZEL or PPO source file. Each
// procedure's statements are read line by line; every name is resolved
// against the procedure's parameters and locals and the program's globals
// (marking what is used), every call is checked against its callee (a
// language extension or a procedure) for the number and types of its
// arguments, and each procedure collects the globals it uses and the
// procedures it calls, at their first use or call. At the end of a body the
// unused parameters and locals are warned about and the locals released.
//
// The per-body state (its Arena and the lists of names already reported)
// lives only while one body is checked, so memory grows with the globals,
// calls and global uses of the program only.
#pragma once

#include <cstdint>

namespace zs {

class PassObserver;
class Program;
struct Token;

/// Result of `chk_argument_type` when there is no further argument.
inline constexpr std::uint16_t ARG_ABSENT = 0;
/// Most arguments an extension call is checked for.
inline constexpr int CHK_EXTENSION_ARGS = 128;

/// The pass over every entry of the source list whose extension is ZEL or
/// PPO (in any letter case), in list order. Per file: the header search
/// (APP blocks passed over), then each body, until the end of the file.
/// `observer`, when given, is told of every call and global use.
void chk_body_pass(Program& program, PassObserver* observer = nullptr);

/// The type of the argument that begins at `first` (TYPE_FLOAT to
/// TYPE_NONE), or ARG_ABSENT when `first` is null or a separator. In
/// `*following`: the first token of the next argument, or where scanning
/// stopped. Reports error 13 for mixed string and numeric tokens and error
/// 201 (fatal) for a token of any other type, at the position being read.
std::uint16_t chk_argument_type(Program& program, const Token* first, const Token** following);

}  // namespace zs
