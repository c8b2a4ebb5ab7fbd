// The directive table and the handlers of #include, #line and the
// conditional directives. A false branch is skipped by the handler itself,
// which reads and drops physical lines up to the line that ends the
// branch, so the line reader only ever sees lines of taken branches.
#pragma once

#include "preproc/preprocessor.h"

namespace zs {

/// Indexes of the directive table; PP_DIR_NOT_FOUND for any other name.
enum PpDirective : int {
    PP_DIR_DEFINE = 0,
    PP_DIR_UNDEF = 1,
    PP_DIR_LINE = 2,
    PP_DIR_INCLUDE = 3,
    PP_DIR_IFDEF = 4,
    PP_DIR_IFNDEF = 5,
    PP_DIR_IF = 6,
    PP_DIR_ELSE = 7,
    PP_DIR_ENDIF = 8,
    PP_DIR_NOT_FOUND = 9,
};

/// The highest line number #line accepts.
inline constexpr int PP_LINE_NUMBER_MAX = 32759;

/// A directive handler: (preprocessor, argument text, index) to PP_OK or a
/// status.
using PpDirectiveHandler = int (*)(Preprocessor* pp, char* text, int index);

/// The index of a directive name (compared exactly), or PP_DIR_NOT_FOUND.
int pp_find_directive(const char* name);
/// The handler of a directive index below PP_DIR_NOT_FOUND.
PpDirectiveHandler pp_directive_handler(int index);

int pp_dir_include(Preprocessor* pp, char* text, int index);
int pp_dir_line(Preprocessor* pp, char* text, int index);
/// #ifdef, #ifndef and #if, told apart by the index.
int pp_dir_if(Preprocessor* pp, char* text, int index);
int pp_dir_else(Preprocessor* pp, char* text, int index);
int pp_dir_endif(Preprocessor* pp, char* text, int index);

/// Drops lines up to and including the #endif that closes a nested block
/// whose opening line was just read. Returns 0, or the status of a
/// failed read.
int pp_skip_block(Preprocessor* pp, char* line);

/// The directive index of a line read while skipping: PP_DIR_NOT_FOUND
/// unless its first non-blank character is '#' and a known name follows.
int pp_line_directive(char* line);

}  // namespace zs
