// The declaration pass: the first checking phase. It reads every ZEL or PPO
// file of `source_files`, finds each procedure's header and records in the
// model the procedure with its parameters, locals and globals. A file holds
// either one procedure (its first line is the header, named after the
// file) or any number of PROC ... ENDP blocks, with APP ... ENDA blocks
// between them; with -idk, LOADM statements in such a file add further
// module files to `source_files`, which the same pass then reads.
//
// While a file is read, the program's `reading` preprocessor is its
// preprocessor, so every message of this pass, the tokenizer and the model
// carries the file and line being read; `declaration_pass_active`
// (keywords.h) is set for the whole pass, so that a keyword the target
// lacks is warned about once, here, and not again in the body pass.
#pragma once

#include "model/keywords.h"
#include "model/model.h"

namespace zs {

class Program;
struct SourceFile;
struct Token;

/// States of `decl_scan_file` within one file.
inline constexpr int DECL_LOOKING = 0;   ///< looking for a procedure header
inline constexpr int DECL_IN_PROC = 1;   ///< in a procedure (declarations, then the body)
inline constexpr int DECL_REFUSED = -1;  ///< header refused or faulty: skipping to ENDP

/// The pass: sets `declaration_pass_active`, scans every entry of the
/// source list whose extension is ZEL or PPO (in any case), including
/// entries that LOADM appends while the pass runs, then clears the flag.
void decl_run(Program& program);

/// Reads one source file and records its procedures. Opens the file
/// through the preprocessor (a failure has been reported by it); the file
/// is the position of messages while it is read.
void decl_scan_file(Program& program, SourceFile* file);

/// With -idk: appends the module that a LOADM token (its first child the
/// module's file name) names, when the file exists in the current directory
/// or a -d directory and is not yet in the source list; otherwise nothing.
void decl_loadm(Program& program, const Token* loadm);

}  // namespace zs
