// The line tokenizer: one pass over the line, one scanner per kind of
// token, and a stack of open levels. A level is opened by a name followed by
// '(' (an array subscript), a procedure name followed by '(' (a call), a
// keyword (a statement's operands, or a function's parenthesised
// arguments) or a call from a string; the tokens scanned while it is open
// become children of the token that opened it. A bare '(' pushes a level
// too, but one that makes no children.
//
// The scanners return the position at which the main loop goes on; a
// scanner that ends the line early writes a NUL there and returns it. The
// tree is linked through `Scanner::last`, the token appended last, and the
// open-child flag, which makes the next token the first child of `last`.
//
// Closing a level that has tokens makes the parent of the last token the
// last token. After "A(()" the inner ')' has taken the open-child flag of
// A's level, so A's later tokens are its siblings and closing A's level
// climbs one level further; at the top level there is no parent, and the
// last token then stays where it is.
#include "model/tokenizer.h"

#include <array>
#include <cstdarg>
#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/number_conversion.h"
#include "base/text.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"
#include "preproc/preprocessor.h"

namespace zs {

namespace {

// A string call's level: closed by ':' as a keyword's level is (its ')' was
// blanked by the rewrite), and otherwise a call level.
constexpr std::int16_t LEVEL_STRING_CALL = -11;

// Longest number whose value is examined; longer ones are floating-point.
constexpr std::size_t NUMBER_DIGITS_MAX = 10;
// Type of a '*' suffix outside extension mode.
constexpr std::uint16_t TYPE_INVALID = 0;
// Room of the token arena's blocks: a line of some sixty tokens fits the
// first, which is kept from line to line.
constexpr std::uint16_t TOKEN_ARENA_ROOM = 4096;

struct Scanner {
    Scanner(Program& p, const Position& position, char* text, int scan_mode)
        : program(p),
          tokens(p.tokens),
          settings(p.settings),
          at(position),
          line(text),
          mode(scan_mode) {}

    Program& program;
    TokenLine& tokens;
    Settings& settings;
    const Position& at;
    char* line;
    int mode;
    Token* last = nullptr;
    bool open_child = false;
    int depth = 0;
    const std::array<bool, 256>* name_chars = nullptr;  // of the mode and target
    std::int16_t levels[TOK_MAX_DEPTH + 1];
};

bool target_is_handrel(const Scanner& s) {
    return s.settings.target_machine == MACHINE_QV_JW || s.settings.target_machine == MACHINE_NJ;
}

void narrow_mask(Scanner& s, MachineMask mask) {
    if (s.settings.target_machine == TARGET_WORK_OUT) {
        s.settings.machine_mask = static_cast<std::int16_t>(s.settings.machine_mask & mask);
    }
}

// A lexical error at the line's position.
void report(const Scanner& s, int code, ...) {
    va_list args;
    va_start(args, code);
    s.program.diag.vreport(code, s.at, args);
    va_end(args);
}

// A NUL byte read in the line (the preprocessor hands it on as PP_NUL):
// error 23, whose text then holds the NUL itself.
void report_nul(const Scanner& s) {
    report(s, MSG_UNEXPECTED_CHARACTER, 0);
}

char* end_line(char* position) {
    *position = '\0';
    return position;
}

// Carves the token and, when the text is not constant, a copy of it behind
// the token (rounded up so the next token stays aligned). False when no
// room can be had (error 200, which ends the run).
[[gnu::always_inline]] inline bool tok_append(Scanner& s, std::int16_t kind,
                                              std::uint16_t attribute, const char* text,
                                              std::size_t length, bool copy_text) {
    constexpr std::size_t align = alignof(Token);
    std::size_t room = sizeof(Token);
    if (copy_text)
        room += (length + 1 + align - 1) / align * align;
    auto* token =
        static_cast<Token*>(mdl_arena_carve(s.tokens.arena, static_cast<std::uint16_t>(room)));
    if (token == nullptr) {
        report(s, MSG_NO_MEMORY);
        return false;
    }
    token->kind = kind;
    token->attribute = attribute;
    if (copy_text) {
        // Texts are a few characters: a loop costs less than a call.
        char* copy = reinterpret_cast<char*>(token + 1);
        for (std::size_t i = 0; i < length; ++i)
            copy[i] = text[i];
        copy[length] = '\0';
        token->text = copy;
    } else {
        token->text = text;
    }
    token->next = nullptr;
    token->first_child = nullptr;
    if (s.tokens.first == nullptr) {
        s.tokens.first = token;
        token->previous = nullptr;
        token->parent = nullptr;
    } else if (s.open_child) {
        s.last->first_child = token;
        token->previous = nullptr;
        token->parent = s.last;
        s.open_child = false;
    } else {
        s.last->next = token;
        token->previous = s.last;
        token->parent = s.last->parent;
    }
    s.last = token;
    return true;
}

[[gnu::always_inline]] inline bool append_plain(Scanner& s, std::int16_t kind,
                                                std::uint16_t attribute) {
    return tok_append(s, kind, attribute, "", 0, false);
}

// Opens the child level of the token just appended. At the depth limit:
// error 28, and the caller ends the line.
bool open_level(Scanner& s, std::int16_t marker) {
    if (s.depth == TOK_MAX_DEPTH) {
        report(s, MSG_TOO_COMPLEX);
        return false;
    }
    s.open_child = true;
    ++s.depth;
    s.levels[s.depth] = marker;
    return true;
}

// Pops the top level. A level without tokens only gives up its open-child
// flag; one with tokens makes the last token's parent the last token (none
// at the top level: the last token stays, so the next one follows it).
void close_level(Scanner& s) {
    const std::int16_t marker = s.levels[s.depth];
    if (s.open_child) {
        s.open_child = false;
    } else if (marker != LEVEL_PAREN && s.last != nullptr && s.last->parent != nullptr) {
        s.last = s.last->parent;
    }
    --s.depth;
}

// '$' '%' '&' give their types ('&' narrows the mask with the target
// worked out); '*' is "any type" only in extension mode.
std::uint16_t tok_suffix_type(Scanner& s, char c, int mode) {
    switch (c) {
        case '$':
            return TYPE_STRING;
        case '%':
            return TYPE_INTEGER;
        case '&':
            narrow_mask(s, KORO_MACHINES);
            return TYPE_LONG;
        case '*':
            return mode == TOK_MODE_EXTENSION ? TYPE_ANY : TYPE_INVALID;
        default:
            return TYPE_FLOAT;
    }
}

// The characters of a name: letters, digits, '%', '$', ':' and '.'; '&'
// unless the target is a Handrel; '*' in extension mode. One table for each
// of the four cases.
constexpr std::array<bool, 256> make_name_chars(bool ampersand, bool star) {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c) {
        chars[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                   c == '%' || c == '$' || c == ':' || c == '.' || (ampersand && c == '&') ||
                   (star && c == '*');
    }
    return chars;
}
constexpr std::array<bool, 256> NAME_CHARS[4] = {
    make_name_chars(false, false),
    make_name_chars(true, false),
    make_name_chars(false, true),
    make_name_chars(true, true),
};

const std::array<bool, 256>& name_chars(const Scanner& s) {
    return NAME_CHARS[(target_is_handrel(s) ? 0 : 1) + (s.mode == TOK_MODE_EXTENSION ? 2 : 0)];
}

// A run of name characters starting with a letter. A ':' inside the run
// does not end it; a name ending in ':' is a procedure name, in "::" a
// label. Only names typed float or string are looked up as keywords, so
// INT% is never one; the keyword table's hash of the name is taken on the
// way.
char* tok_scan_name(Scanner& s, char* start) {
    const std::array<bool, 256>& chars = *s.name_chars;
    char* p = start;
    std::uint32_t hash = txt_hash({});
    while (chars[static_cast<unsigned char>(*p)]) {
        hash = txt_hash_step(hash, *p);
        ++p;
    }
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (length > static_cast<std::size_t>(TOK_NAME_MAX)) {
        report(s, MSG_IDENTIFIER_TOO_LONG, std::string(start, length).c_str());
        return p;
    }
    if (p[-1] == ':') {
        if (length > 2 && p[-2] == ':') {
            append_plain(s, TOK_LABEL, TYPE_NONE);
            return p;
        }
        const std::uint16_t type =
            length > 1 ? tok_suffix_type(s, p[-2], TOK_MODE_SOURCE) : TYPE_FLOAT;
        if (type == TYPE_INVALID) {
            report(s, MSG_BAD_PROCEDURE_NAME, std::string(start, length).c_str());
            return p;
        }
        if (!tok_append(s, TOK_PROC_NAME, type, start, length, true))
            return end_line(p);
        if (*p == '(') {
            ++p;
            if (!open_level(s, LEVEL_CALL))
                return end_line(p);
        }
        return p;
    }

    std::uint16_t type = tok_suffix_type(s, p[-1], s.mode);
    const KeywordEntry* keyword = nullptr;
    if (type == TYPE_FLOAT || type == TYPE_STRING) {
        keyword = kw_find(s.program, std::string_view(start, length), hash);
    }
    if (keyword != nullptr) {
        switch (keyword->id) {
            case KW_REM:
                return end_line(start);
            case KW_AND:
            case KW_OR:
            case KW_NOT:
                if (!tok_append(s, TOK_OPERATOR, TYPE_NONE, keyword->name, length, false)) {
                    return end_line(p);
                }
                return p;
            default:
                break;
        }
        if (!tok_append(s, static_cast<std::int16_t>(keyword->id),
                        kw_class(s.program.keywords, keyword), keyword->name, length, false)) {
            return end_line(p);
        }
        const bool paren = *p == '(';
        if (paren)
            ++p;
        if ((keyword->table_class == TYPE_NONE || paren) && !open_level(s, LEVEL_KEYWORD)) {
            return end_line(p);
        }
        return p;
    }

    const bool paren = *p == '(';
    if (paren)
        type |= TYPE_ARRAY;
    if (!tok_append(s, TOK_NAME, type, start, length, true))
        return end_line(p);
    if (paren) {
        ++p;
        if (!open_level(s, LEVEL_ARRAY))
            return end_line(p);
    }
    return p;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A '-' before the number is its sign when it follows a comparison, '=',
// '(' or ','; the '-' is an operator token of its own either way and the
// sign only lets -32768 and -2147483648 keep the narrower type.
bool number_has_sign(const char* line, const char* start) {
    const char* q = start - 1;
    while (q >= line && is_blank(*q))
        --q;
    if (q < line || *q != '-' || q == line)
        return false;
    const char* r = q - 1;
    while (r >= line && is_blank(*r))
        --r;
    return r >= line && std::strchr("><=(,", *r) != nullptr;
}

// Letters, digits and '.' (and a sign right after an 'E'). A '.' or an 'E'
// makes a floating-point number, which is not examined further; so is a
// number of more than ten characters.
char* tok_scan_number(Scanner& s, char* start) {
    char* p = start;
    bool floating = false;
    while (is_alnum(*p) || *p == '.' || ((*p == '+' || *p == '-') && p > start && p[-1] == 'E')) {
        if (*p == '.' || *p == 'E')
            floating = true;
        ++p;
    }
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (floating || length > NUMBER_DIGITS_MAX) {
        if (!append_plain(s, TOK_CONSTANT, TYPE_FLOAT))
            return end_line(p);
        return p;
    }
    const bool negative = number_has_sign(s.line, start);
    char digits[NUMBER_DIGITS_MAX + 1];
    std::memcpy(digits, start, length);
    digits[length] = '\0';
    std::uint32_t value = 0;
    std::uint16_t type;
    // Up to nine decimal digits always convert, and most numbers are such:
    // they are converted here; anything else as the parser converts it.
    bool plain = length <= 9;
    for (std::size_t i = 0; plain && i < length; ++i) {
        plain = is_digit(digits[i]);
        value = value * 10 + static_cast<std::uint32_t>(digits[i] - '0');
    }
    if (!plain)
        value = 0;
    if (!plain && txt_parse_uint32(digits, &value, 10) == nullptr) {
        if (value == 0) {
            report(s, MSG_BAD_NUMBER, digits);
            return p;
        }
        type = TYPE_FLOAT;
    } else {
        if (negative && value > 0)
            --value;
        if (value <= 0x7FFF) {
            type = TYPE_INTEGER;
        } else if (target_is_handrel(s)) {
            type = TYPE_FLOAT;
        } else if (value <= 0x7FFFFFFF) {
            type = TYPE_LONG;
        } else {
            type = TYPE_FLOAT;
        }
    }
    if (!append_plain(s, TOK_CONSTANT, type))
        return end_line(p);
    return p;
}

// The ')' of `open` (a '(' or the position before the text to search):
// the first ')' that no '(' after `from` has opened; null if none.
char* matching_paren(char* from) {
    int nesting = 0;
    for (char* p = from; *p != '\0'; ++p) {
        if (*p == '(') {
            ++nesting;
        } else if (*p == ')') {
            if (nesting == 0)
                return p;
            --nesting;
        }
    }
    return nullptr;
}

// @[type](name expression):(arguments) is rewritten in the line to
// "name expression , arguments" with the punctuation blanked, and scanned
// as the children of a TOK_STRING_CALL. The level gets no ')' and is closed
// by the next ':' (or the end of the line). After an error 43 other than
// for a '*' type, scanning goes on after the '@' over what is left.
char* tok_scan_string_call(Scanner& s, char* at) {
    if (s.settings.target_machine == TARGET_WORK_OUT) {
        narrow_mask(s, 0x38);
    } else if ((s.settings.target_machine & 0x38) == 0) {
        report(s, MSG_UNEXPECTED_CHARACTER, static_cast<int>('@'));
        return at;
    }
    *at = ' ';
    char* p = at + 1;
    std::uint16_t type = TYPE_FLOAT;
    switch (*p) {
        case '*':
            report(s, MSG_BAD_STRING_CALL);
            return end_line(p);
        case '$':
        case '%':
        case '&':
            type = tok_suffix_type(s, *p, TOK_MODE_SOURCE);
            *p++ = ' ';
            break;
        default:
            break;
    }
    char* resume = std::strchr(p, '(');
    if (resume == nullptr) {
        report(s, MSG_BAD_STRING_CALL);
        return at;
    }
    *resume = ' ';
    char* close = matching_paren(resume + 1);
    if (close == nullptr) {
        report(s, MSG_BAD_STRING_CALL);
        return at;
    }
    *close = ' ';
    char* colon = std::strchr(close + 1, ':');
    if (colon == nullptr) {
        report(s, MSG_BAD_STRING_CALL);
        return at;
    }
    *colon = ' ';
    if (colon[1] == '(') {
        colon[1] = ',';
        char* arguments_end = matching_paren(colon + 2);
        if (arguments_end == nullptr) {
            report(s, MSG_BAD_STRING_CALL);
            return at;
        }
        *arguments_end = ' ';
    }
    if (!append_plain(s, TOK_STRING_CALL, type))
        return end_line(resume);
    if (!open_level(s, LEVEL_STRING_CALL))
        return end_line(resume);
    return resume;
}

bool is_operator_char(char c) {
    return c != '\0' && std::strchr("*+-/;<=>", c) != nullptr;
}

// One operator of one character, or "**", "<>", "<=", ">=".
// The operator's text: a constant of the same characters, so that it need
// not be copied.
const char* operator_text(const char* p, std::size_t length) {
    if (length == 2)
        return p[0] == '*' ? "**" : p[0] == '>' ? ">=" : p[1] == '>' ? "<>" : "<=";
    switch (*p) {
        case '*':
            return "*";
        case '+':
            return "+";
        case '-':
            return "-";
        case '/':
            return "/";
        case ';':
            return ";";
        case '<':
            return "<";
        case '=':
            return "=";
        case '>':
            return ">";
        default:
            return "%";
    }
}

char* scan_operator(Scanner& s, char* p) {
    std::size_t length = 1;
    if ((p[0] == '*' && p[1] == '*') || (p[0] == '<' && (p[1] == '>' || p[1] == '=')) ||
        (p[0] == '>' && p[1] == '=')) {
        length = 2;
    }
    if (!tok_append(s, TOK_OPERATOR, TYPE_NONE, operator_text(p, length), length, false))
        return end_line(p);
    return p + length - 1;
}

// '%' after "operand operator constant" is the percent operator (X=A+10%);
// otherwise it gives the code of the character after it.
bool percent_is_operator(const Scanner& s) {
    const Token* last = s.last;
    return last != nullptr && last->kind == TOK_CONSTANT && last->previous != nullptr &&
           last->previous->kind == TOK_OPERATOR && last->previous->previous != nullptr;
}

// Everything that does not start a name or a number. Returns the position
// of the last character used; the main loop steps past it.
char* tok_scan_symbol(Scanner& s, char* p) {
    switch (*p) {
        case '"': {
            char* close = std::strchr(p + 1, '"');
            if (close == nullptr) {
                report(s, MSG_MISSING_QUOTE);
                return end_line(p);
            }
            for (const char* c = p + 1; c < close; ++c)
                if (*c == PP_NUL)
                    report_nul(s);
            bool appended;
            if (s.last != nullptr && s.last->kind == KW_LOADM) {
                // A module is named by its file-name part.
                std::string_view name(p + 1, static_cast<std::size_t>(close - p - 1));
                name.remove_prefix(txt_name_start(name));
                appended = tok_append(s, TOK_CONSTANT, TYPE_STRING, name.data(), name.size(), true);
            } else {
                appended = append_plain(s, TOK_CONSTANT, TYPE_STRING);
            }
            return appended ? close : end_line(p);
        }
        case '#':
            if (target_is_handrel(s)) {
                report(s, MSG_UNEXPECTED_CHARACTER, static_cast<int>('#'));
            } else {
                narrow_mask(s, KORO_MACHINES);
            }
            return p;
        case '$': {
            char* q = p + 1;
            while (is_alnum(*q))
                ++q;
            std::string digits(p + 1, q);
            std::uint32_t value = 0;
            std::uint16_t type;
            if (txt_parse_uint32(digits.c_str(), &value, 16) == nullptr) {
                if (value == 0) {
                    report(s, MSG_BAD_HEX, digits.c_str());
                    return q - 1;
                }
                type = TYPE_FLOAT;
            } else if (value <= 0xFFFF) {
                type = TYPE_INTEGER;
            } else {
                type = target_is_handrel(s) ? TYPE_FLOAT : TYPE_LONG;
            }
            if (!append_plain(s, TOK_CONSTANT, type))
                return end_line(p);
            return q - 1;
        }
        case '%':
            if (percent_is_operator(s))
                return scan_operator(s, p);
            if (p[1] == '\0') {
                report(s, MSG_CHARACTER_EXPECTED);
                return p;
            }
            if (p[1] == PP_NUL)
                report_nul(s);
            if (!append_plain(s, TOK_CONSTANT, TYPE_INTEGER))
                return end_line(p);
            return p + 1;
        case '&': {
            if (target_is_handrel(s)) {
                report(s, MSG_UNEXPECTED_CHARACTER, static_cast<int>('&'));
            } else {
                narrow_mask(s, KORO_MACHINES);
                if (!append_plain(s, TOK_CONSTANT, TYPE_LONG))
                    return end_line(p);
            }
            char* q = p + 1;
            while (is_alnum(*q))
                ++q;
            return q - 1;
        }
        case '(':
            if (s.depth == TOK_MAX_DEPTH) {
                report(s, MSG_TOO_COMPLEX);
                return end_line(p);
            }
            ++s.depth;
            s.levels[s.depth] = LEVEL_PAREN;
            return p;
        case ')':
            if (s.depth == 0) {
                report(s, MSG_MISMATCHED_PAREN);
                return end_line(p);
            }
            close_level(s);
            return p;
        case ',':
            if (!append_plain(s, TOK_COMMA, TYPE_NONE))
                return end_line(p);
            return p;
        case ':':
            while (s.depth > 0 &&
                   (s.levels[s.depth] == LEVEL_KEYWORD || s.levels[s.depth] == LEVEL_STRING_CALL)) {
                close_level(s);
            }
            if (s.depth != 0) {
                report(s, MSG_UNEXPECTED_SEPARATOR);
                return end_line(p);
            }
            if (!append_plain(s, TOK_SEPARATOR, TYPE_NONE))
                return end_line(p);
            return p;
        case '@':
            return tok_scan_string_call(s, p);
        case PP_NUL:
            // Unexpected like any control byte, but the line goes on: a NUL
            // must not hide the rest of it.
            report_nul(s);
            return p;
        default:
            if (is_operator_char(*p))
                return scan_operator(s, p);
            report(s, MSG_UNEXPECTED_CHARACTER, static_cast<int>(static_cast<unsigned char>(*p)));
            return end_line(p);
    }
}

}  // namespace

void TokenLine::release() {
    mdl_arena_free(arena);
    arena = nullptr;
    first = nullptr;
}

void tok_tokenize_line(Program& program, const Preprocessor* pp, char* line, int mode) {
    tok_tokenize_line(program, pp != nullptr ? pp_position(pp) : Position{}, line, mode);
}

void tok_tokenize_line(Program& program, const Position& at, char* line, int mode) {
    Scanner s(program, at, line, mode);
    s.levels[0] = LEVEL_PAREN;

    // The previous line's tokens go; their first block serves this line.
    s.tokens.first = nullptr;
    if (s.tokens.arena != nullptr) {
        mdl_arena_reset(s.tokens.arena);
    } else {
        s.tokens.arena = mdl_arena_new(program.host, TOKEN_ARENA_ROOM, TOKEN_ARENA_ROOM);
        if (s.tokens.arena == nullptr) {
            report(s, MSG_NO_MEMORY);
            return;
        }
    }

    s.name_chars = &name_chars(s);
    char* p = line;
    while (*p != '\0') {
        const char c = *p;
        if (is_upper(c)) {
            p = tok_scan_name(s, p);
        } else if (is_blank(c)) {
            do
                ++p;
            while (is_space(*p));
        } else if (mode == TOK_MODE_EXTENSION && std::strncmp(p, "...", 3) == 0) {
            if (!tok_append(s, TOK_NAME, TYPE_REST, "...", 3, false))
                return;
            p += 3;
        } else if (c == '.' || is_digit(c)) {
            p = tok_scan_number(s, p);
        } else {
            p = tok_scan_symbol(s, p);
            if (*p != '\0')
                ++p;
        }
    }
}

}  // namespace zs
