// The line tokenizer. Each logical line (upper case, from the preprocessor)
// becomes a small tree of tokens: the line's tokens in order, with the
// arguments of a call, the subscript of an array and whatever follows a
// keyword hanging below their token as children. Names are looked up in the
// keyword table with the target's machine rules; lexical errors are
// reported at the given preprocessor's position and the line is either
// scanned on or ended early, depending on the error.
//
// All tokens of a line are carved from the run's token arena, which is
// emptied for every line (its first block kept), so a token never outlives
// the next line.
#pragma once

#include <cstdint>

namespace zs {

class Program;
struct Arena;
struct Position;
struct Preprocessor;

/// Token kinds besides the keyword ids 1 to 295.
inline constexpr std::int16_t TOK_STRING_CALL = 296;  ///< '@' call of a named procedure
inline constexpr std::int16_t TOK_NAME = -1;
inline constexpr std::int16_t TOK_PROC_NAME = -2;  ///< a name ending in ':'
inline constexpr std::int16_t TOK_CONSTANT = -3;
inline constexpr std::int16_t TOK_OPERATOR = -4;
inline constexpr std::int16_t TOK_COMMA = -5;
inline constexpr std::int16_t TOK_SEPARATOR = -8;  ///< ':' between statements
inline constexpr std::int16_t TOK_LABEL = -10;     ///< a name ending in '::'

/// Markers of the level stack while a line is scanned (not token kinds).
inline constexpr std::int16_t LEVEL_PAREN = -6;
inline constexpr std::int16_t LEVEL_CALL = -2;
inline constexpr std::int16_t LEVEL_ARRAY = -7;
inline constexpr std::int16_t LEVEL_KEYWORD = -9;

/// Levels that may be open above the bottom of the stack.
inline constexpr int TOK_MAX_DEPTH = 99;
/// Longest name (13 characters).
inline constexpr int TOK_NAME_MAX = 13;

/// Modes: ZEL source lines, and language extension definitions (which also
/// accept "..." and a '*' suffix).
inline constexpr int TOK_MODE_SOURCE = 0;
inline constexpr int TOK_MODE_EXTENSION = 1;

/// One token of the line's tree.
struct Token {
    std::int16_t kind;        ///< keyword id, TOK_STRING_CALL or a TOK_ kind
    std::uint16_t attribute;  ///< type code; TYPE_NONE for operators and marks
    /// Never null: the name, procedure name (with ':'), keyword name or
    /// operator; "..." for TYPE_REST; the module file name (held whole) of
    /// the string after LOADM; empty otherwise.
    const char* text;
    Token* next;         ///< the following token at the same level
    Token* previous;     ///< the preceding token at the same level
    Token* first_child;  ///< the first token of the level below
    Token* parent;       ///< the token whose level this is; null at the top
};

/// The tokens of the line tokenized last.
class TokenLine {
  public:
    TokenLine() = default;
    ~TokenLine() { release(); }
    TokenLine(const TokenLine&) = delete;
    TokenLine& operator=(const TokenLine&) = delete;

    /// Releases the arena and empties the line.
    void release();

    Token* first = nullptr;  ///< the line's first token (null for an empty line)
    Arena* arena = nullptr;  ///< the Arena of the line's tokens
};

/// Tokenizes `line` (NUL-terminated, upper case) into the program's token
/// line. The line is written into: it is cut at REM and at some errors, and
/// '@' calls are rewritten. `at` is the position of the messages.
void tok_tokenize_line(Program& program, const Position& at, char* line, int mode);
/// The same at `pp`'s position (null: unpositioned).
void tok_tokenize_line(Program& program, const Preprocessor* pp, char* line, int mode);

}  // namespace zs
