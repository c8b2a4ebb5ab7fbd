// Language extensions: procedures that no source file declares, described
// one per line in definition files named by -l. Each definition gives the
// extension's name (its suffix is the result type) and the types of its
// arguments, so that the body pass can check calls of it. The records
// (`LanguageExtension`, model.h) are put at the front of `extension_list`;
// a name defined twice keeps its first definition.
#pragma once

#include "model/model.h"

namespace zs {

class Program;
struct Preprocessor;

/// Loads every file of the -l names in order: the name with the default
/// extension "LEX", found in the current directory or a -s directory.
void lex_load_all(Program& program);

/// Reads the definitions of one opened file, one per line.
void lex_read_file(Program& program, Preprocessor* pp);

}  // namespace zs
