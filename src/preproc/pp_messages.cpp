// The preprocessor's message table. ORDER: rows as the search must meet
// them; the codes are those of preprocessor.h and the table ends with a
// row of code 0.
#include "base/message_entry.h"
#include "preproc/preprocessor.h"

namespace zs {

const MessageEntry pp_messages[] = {
    {-10100, SEVERITY_FATAL, "Unexpected end of file - missing %s"},
    {-10102, SEVERITY_FATAL, "Divide by zero in expression"},
    {-10104, SEVERITY_FATAL, "#include statements too deeply nested"},
    {-10105, SEVERITY_FATAL, "Expected \" or < after #include"},
    {-10106, SEVERITY_FATAL, "Mismatched %c round filename"},
    {-10108, SEVERITY_FATAL, "#if statements too deeply nested"},
    {-10109, SEVERITY_FATAL, "Insufficent memory to run pre-processor"},
    {-10110, SEVERITY_FATAL, "Bad identifier in #define"},
    {-10111, SEVERITY_FATAL, "Bad macro definition for '%s'"},
    {-10112, SEVERITY_FATAL, "Missing identifier after #undef"},
    {-10113, SEVERITY_FATAL, "Bad identifier '%s' in #undef "},
    {-10114, SEVERITY_FATAL, "Bad line number after #line"},
    {-10115, SEVERITY_FATAL, "Line number overflow in #line"},
    {-10116, SEVERITY_FATAL, "Space expected after line number in #line"},
    {-10117, SEVERITY_FATAL, "No filename specified for #line"},
    {-10118, SEVERITY_FATAL, "Failed to read from file '%s'"},
    {-10119, SEVERITY_FATAL, "Expected ( after macro call"},
    {-10120, SEVERITY_FATAL, "Bad macro argument list '%s'"},
    {-10103, SEVERITY_ERROR, "Could not close file '%s'"},
    {-10101, SEVERITY_ERROR, "Could not open file '%s'"},
    {-10107, SEVERITY_ERROR, "Couldn't expand expression '%s'"},
    {-10131, SEVERITY_ERROR, "Bad expression after #if"},
    {-10132, SEVERITY_ERROR, "Missing identifier"},
    {-10129, SEVERITY_ERROR, "Mismatched \" or '"},
    {-10122, SEVERITY_ERROR, "Definition of '%s' is circular - definition ignored"},
    {-10121, SEVERITY_WARNING, "Duplicated identifier '%s'"},
    {-10123, SEVERITY_WARNING, "Identifier '%s' is not defined, thus cannot be undefined"},
    {-10124, SEVERITY_WARNING, "Definition of '%s' is circular - #undef ignored"},
    {-10125, SEVERITY_WARNING, "Nested comments (/* found inside a comment)"},
    {-10126, SEVERITY_WARNING, "Unrecognised command '%s'"},
    {-10127, SEVERITY_WARNING, "No matching #if for #else"},
    {-10128, SEVERITY_WARNING, "No matching #if for #endif"},
    {-10130, SEVERITY_WARNING, "Include path too long: '%s'"},
    {-10134, SEVERITY_ERROR, "Line too long after macro expansion"},
    {0, 0, nullptr},
};

}  // namespace zs
