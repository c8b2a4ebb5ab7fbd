// The preprocessor's message table. ORDER: rows as the search must meet
// them; the codes are those of preprocessor.h and the table ends with a
// row of code 0.
#include "driver/message_entry.h"
#include "preproc/preprocessor.h"

namespace zs {

const MessageEntry pp_messages[] = {
    {-10100, 3, "Unexpected end of file - missing %s"},
    {-10102, 3, "Divide by zero in expression"},
    {-10104, 3, "#include statements too deeply nested"},
    {-10105, 3, "Expected \" or < after #include"},
    {-10106, 3, "Mismatched %c round filename"},
    {-10108, 3, "#if statements too deeply nested"},
    {-10109, 3, "Insufficent memory to run pre-processor"},
    {-10110, 3, "Bad identifier in #define"},
    {-10111, 3, "Bad macro definition for '%s'"},
    {-10112, 3, "Missing identifier after #undef"},
    {-10113, 3, "Bad identifier '%s' in #undef "},
    {-10114, 3, "Bad line number after #line"},
    {-10115, 3, "Line number overflow in #line"},
    {-10116, 3, "Space expected after line number in #line"},
    {-10117, 3, "No filename specified for #line"},
    {-10118, 3, "Failed to read from file '%s'"},
    {-10119, 3, "Expected ( after macro call"},
    {-10120, 3, "Bad macro argument list '%s'"},
    {-10103, 2, "Could not close file '%s'"},
    {-10101, 2, "Could not open file '%s'"},
    {-10107, 2, "Couldn't expand expression '%s'"},
    {-10131, 2, "Bad expression after #if"},
    {-10132, 2, "Missing identifier"},
    {-10129, 2, "Mismatched \" or '"},
    {-10122, 2, "Definition of '%s' is circular - definition ignored"},
    {-10121, 1, "Duplicated identifier '%s'"},
    {-10123, 1, "Identifier '%s' is not defined, thus cannot be undefined"},
    {-10124, 1, "Definition of '%s' is circular - #undef ignored"},
    {-10125, 1, "Nested comments (/* found inside a comment)"},
    {-10126, 1, "Unrecognised command '%s'"},
    {-10127, 1, "No matching #if for #else"},
    {-10128, 1, "No matching #if for #endif"},
    {-10130, 1, "Include path too long: '%s'"},
    {0, 0, nullptr},
};

}  // namespace zs
