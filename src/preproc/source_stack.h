// The source stack and the physical line reader: the open files of one
// preprocessor (the main file and its #include files), the search for
// included files, and the reading of physical lines with REM cutting,
// /* */ removal (also across lines) and backslash continuation.
#pragma once

#include "preproc/preprocessor.h"

namespace zs {

/// Reads the next physical line (comments removed, continued lines
/// joined) into `buffer` of PP_LINE_SIZE bytes. Returns PP_OK, PP_EOF at
/// the end of the whole input, or -10118 (reported).
int pp_read_physical_line(Preprocessor* pp, char* buffer);

/// Finds and opens the file an #include names (`name` is upper-cased in
/// place) and pushes a frame for it. The caller has made sure the stack
/// has room. Returns PP_OK or -10101 (reported).
int pp_open_include(Preprocessor* pp, char* name, bool angle_form);

/// Adds a -I directory (a '\' is appended). Returns PP_OK, -10130 or
/// -10109 (reported).
int pp_add_include_path(Preprocessor* pp, const char* text);

/// Releases the search paths (closing).
void pp_release_search_paths(Preprocessor* pp);

}  // namespace zs
