// Names of the main message codes, one per row of `main_messages`
// (main_messages.cpp). ORDER: main_messages; the codes are stable numbers
// that the phases report by name.
#pragma once

namespace zs {

inline constexpr int MSG_CANNOT_OPEN = 1;
inline constexpr int MSG_NO_EXTENSION = 2;
inline constexpr int MSG_GLOBAL_MISSING = 3;
inline constexpr int MSG_NOT_IN_SCOPE = 4;
inline constexpr int MSG_PROCEDURE_MISSING = 5;
inline constexpr int MSG_ARGUMENT_COUNT = 6;
inline constexpr int MSG_ARGUMENT_TYPE = 7;
inline constexpr int MSG_PROCEDURE_REDECLARED = 8;
inline constexpr int MSG_DUPLICATED_GLOBAL = 9;
inline constexpr int MSG_START_NOT_FOUND = 10;
inline constexpr int MSG_BAD_ODB_THRESHOLD = 11;
inline constexpr int MSG_BAD_DECLARATION = 12;
inline constexpr int MSG_TYPES_MIXED = 13;
inline constexpr int MSG_NO_START = 14;
inline constexpr int MSG_TOO_MANY_EXTENSION_ARGUMENTS = 15;
inline constexpr int MSG_CHARACTER_EXPECTED = 16;
inline constexpr int MSG_OUTPUT_COUNT = 17;
inline constexpr int MSG_NO_EXTENSION_NAME = 18;
inline constexpr int MSG_BAD_PROCEDURE_DEFINITION = 19;
inline constexpr int MSG_EXTENSION_REDECLARED = 20;
inline constexpr int MSG_MISSING_QUOTE = 21;
inline constexpr int MSG_BAD_HEX = 22;
inline constexpr int MSG_UNEXPECTED_CHARACTER = 23;
inline constexpr int MSG_START_NOT_IN_SCOPE = 24;
inline constexpr int MSG_BAD_EXTENSION_DEFINITION = 25;
inline constexpr int MSG_BAD_NUMBER = 26;
inline constexpr int MSG_BAD_DECLARATION_LIST = 27;
inline constexpr int MSG_TOO_COMPLEX = 28;
inline constexpr int MSG_IN_SCOPE_TWICE = 29;
inline constexpr int MSG_LOCAL_REDECLARED = 30;
inline constexpr int MSG_IS_ARRAY = 31;
inline constexpr int MSG_NOT_ARRAY = 32;
inline constexpr int MSG_BAD_PROCEDURE_ARGUMENT = 33;
inline constexpr int MSG_ARRAY_AND_NON_ARRAY = 34;
inline constexpr int MSG_MISMATCHED_PAREN = 35;
inline constexpr int MSG_UNEXPECTED_SEPARATOR = 36;
inline constexpr int MSG_IDENTIFIER_TOO_LONG = 37;
inline constexpr int MSG_BAD_PROCEDURE_NAME = 38;
inline constexpr int MSG_BAD_VARIABLE_NAME = 39;
inline constexpr int MSG_PROC_ENDP_MISMATCH = 40;
inline constexpr int MSG_NO_ENDP = 41;
inline constexpr int MSG_BAD_COLUMNS = 42;
inline constexpr int MSG_BAD_STRING_CALL = 43;
inline constexpr int MSG_MISSING_ENDV = 44;
inline constexpr int MSG_OUTPUT_IS_INPUT = 45;
inline constexpr int MSG_CANNOT_WRITE = 46;
inline constexpr int MSG_NUL_IN_LIST_LINE = 47;
inline constexpr int MSG_UNKNOWN_DIRECTIVE = 100;
inline constexpr int MSG_LOCAL_UNUSED = 101;
inline constexpr int MSG_NEVER_CALLED = 102;
inline constexpr int MSG_PARAMETER_UNUSED = 103;
inline constexpr int MSG_LOCAL_HIDES_GLOBAL = 104;
inline constexpr int MSG_GLOBAL_UNUSED = 105;
inline constexpr int MSG_ALIAS_RENAME = 106;
inline constexpr int MSG_NAME_NOT_FILE_NAME = 107;
inline constexpr int MSG_KEYWORD_ELSEWHERE = 108;
inline constexpr int MSG_NEVER_REACHED = 109;
inline constexpr int MSG_LOCAL_HIDES_NON_ARRAY = 110;
inline constexpr int MSG_LOCAL_HIDES_ARRAY = 111;
inline constexpr int MSG_ERROR_NOT_DISABLED = 112;
inline constexpr int MSG_UNKNOWN_DISABLED_CODE = 113;
inline constexpr int MSG_NO_MEMORY = 200;
inline constexpr int MSG_INVALID_TYPE = 201;
inline constexpr int MSG_PROCEDURE_NOT_FOUND = 202;
inline constexpr int MSG_KEYWORD_MISSING = 203;

}  // namespace zs
