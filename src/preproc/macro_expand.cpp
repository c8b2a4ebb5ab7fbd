// Expansion writes straight into the caller's buffer: each token is read
// into the output at the write position with the room that is left, so a
// line that would not fit fails at the token that overflows, and nothing
// is ever written past the room. A macro name that is read into the output
// and then replaced leaves no trace, since the replacement is written over
// it. Definitions are expanded in place of their names by a loop over a
// stack of the texts being read (the line, then each definition whose name
// was met), not by recursion, so a chain of macros of any depth takes no
// room on the machine stack; the table holds no cycles, so the stack only
// grows with the chain, and a budget of replacements bounds the work.
//
// A call level that one byte cannot carry (or that would read as one of
// the mark bytes) is written in a wide mark, four 7-bit digits after
// PARAM_WIDE, so the arguments of nested calls never share a name however
// deep the nesting.
#include "preproc/macro_expand.h"

#include "base/hash_table.h"
#include "base/text.h"
#include "preproc/token_reader.h"
#include "preproc/work_stack.h"

namespace zs {

namespace {

int hex_value(char c) {
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// Converts the escapes of a string token in place (the result is never
// longer). An escape whose value is 0 stays as written: a line cannot hold
// a NUL. A '\' followed by 'x' without a hexadecimal digit stays as well.
int convert_escapes(char* s, int length) {
    int r = 0;
    int w = 0;
    while (r < length) {
        if (s[r] != '\\' || r + 1 >= length) {
            s[w++] = s[r++];
            continue;
        }
        int value = 0;
        int used = 0;
        if (pp_is_octal(s[r + 1])) {
            while (used < 3 && r + 1 + used < length && pp_is_octal(s[r + 1 + used]))
                value = value * 8 + (s[r + 1 + used++] - '0');
            ++used;  // the backslash
        } else if (s[r + 1] == 'x' && r + 2 < length && is_xdigit(s[r + 2])) {
            int digits = 0;
            while (digits < 2 && r + 2 + digits < length && is_xdigit(s[r + 2 + digits]))
                value = value * 16 + hex_value(s[r + 2 + digits++]);
            used = 2 + digits;
        }
        if (used == 0 || (value & 0xFF) == 0) {
            // Not converted: the backslash and the character after it stay.
            s[w++] = s[r++];
            s[w++] = s[r++];
            continue;
        }
        s[w++] = static_cast<char>(value);
        r += used;
    }
    s[w] = '\0';
    return w;
}

bool level_fits_a_byte(std::int32_t level) {
    return level >= 1 && level <= 0xFF && level != PARAM_MARK && level != PARAM_WIDE;
}

// Writes the level part of a mark (its fourth byte on): one byte, or
// PARAM_WIDE and four digits. Returns the bytes written.
int write_level(char* out, std::int32_t level) {
    if (level_fits_a_byte(level)) {
        out[0] = static_cast<char>(level);
        return 1;
    }
    out[0] = PARAM_WIDE;
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<char>(0x80 | ((level >> (7 * (3 - i))) & 0x7F));
    return 1 + 4;
}

void remove_arguments(Preprocessor* pp, int count, std::int32_t level) {
    char name[PARAM_WIDE_SIZE];
    for (int i = 0; i < count; ++i) {
        const int length = pp_argument_name(name, i, level);
        if (Macro* m = pp_find_macro(pp, std::string_view(name, static_cast<std::size_t>(length))))
            pp_remove_macro(pp, m);
    }
}

// The length of the number or the identifier at `p` when expansion leaves
// it as it stands, else 0, measured as the token reader measures them.
int pp_plain_word_length(const char* p, const HashTable* macros, bool if_mode) {
    const char c = *p;
    if (is_digit(c))
        return static_cast<int>(pp_number_end(p) - p);
    if (if_mode || !(is_alpha(c) || c == '_'))
        return 0;
    const char* end = pp_ident_end(p);
    const auto length = static_cast<std::size_t>(end - p);
    if (txt_hash_may_hold(*macros, std::string_view(p, length)))
        return 0;
    return static_cast<int>(length);
}

// One text being expanded: the line, or the definition of a macro whose
// name was met. A call's arguments go when its definition has been read.
struct Text {
    const char* input;
    std::int16_t call_params;  // parameters of the call, or -1: no call
};

using TextStack = WorkStack<Text, 64>;

// Ends the texts on the stack after a failure: every call among them
// removes its arguments and gives up its level.
void unwind(Preprocessor* pp, TextStack& texts, std::int32_t& level) {
    while (!texts.empty()) {
        if (texts.top().call_params >= 0) {
            remove_arguments(pp, texts.top().call_params, level);
            --level;
        }
        texts.pop();
    }
}

// Rule: token by token from the left; identifiers and parameter marks are
// looked up, '##' joins an identifier to what precedes it and otherwise
// removes itself; a macro's text is read next, from where its name began
// in the output. Traps: only the text on top of the stack is read, so a
// call's '(' must be in the same text as its name, and '##' sees only that
// text's next character; the room is the whole output's, so the output
// never exceeds room - 1 characters; the argument macros of a call are
// removed even when the expansion fails, so none outlive the line.
int expand(Preprocessor* pp, char* output, int room, const char* input, std::int32_t& level,
           bool if_mode) {
    std::int64_t budget = PP_EXPANSION_BUDGET + 2 * static_cast<std::int64_t>(pp->macros->count);
    TextStack texts(*pp->host);
    int written = 0;
    output[0] = '\0';
    if (!texts.push({input, -1}))
        return pp_report(pp, PP_MSG_NO_MEMORY), PP_LINE_FAILED;
    auto fail = [&](int status) {
        unwind(pp, texts, level);
        return status;
    };
    const std::array<bool, 256>& copied = pp_copied_chars(pp->compact);
    while (!texts.empty()) {
        const char*& in = texts.top().input;
        // Most of a line is punctuation that expansion leaves alone: it is
        // copied as it stands, as far as the room allows. White space is
        // kept whole unless compact, and a run of it copied a character at a
        // time is the same run (and fails the line exactly when the run as
        // one token would not fit).
        while (written < room - 1 && copied[static_cast<unsigned char>(*in)])
            output[written++] = *in++;
        output[written] = '\0';
        if (*in == '\0') {
            if (texts.top().call_params >= 0) {
                remove_arguments(pp, texts.top().call_params, level);
                --level;
            }
            texts.pop();
            continue;
        }
        char* out = output + written;
        const int room_left = room - written;
        if (room_left <= 1)
            return fail(PP_EXPANSION_TOO_LONG);
        // A number, or an identifier that no macro can be named (the
        // table's filter says so), stays as written outside #if mode: it is
        // measured and copied here as the token reader would have read it.
        if (const int n = pp_plain_word_length(in, pp->macros, if_mode); n > 0) {
            if (n > room_left - 1)
                return fail(PP_EXPANSION_TOO_LONG);  // the token reader's "too long"
            for (int i = 0; i < n; ++i)
                out[i] = in[i];
            out[n] = '\0';
            in += n;
            written += n;
            continue;
        }
        int length = 0;
        PpToken kind = pp_scan_token(in, out, room_left - 1, pp->compact, pp->c_quotes, &length);
        switch (kind) {
            case PP_TOKEN_TOO_LONG:
                return fail(PP_EXPANSION_TOO_LONG);
            case PP_TOKEN_PASTE:
                length = 0;
                if (*in != '\0' && !is_alpha(*in) && *in != '_') {
                    out[0] = *in++;
                    length = 1;
                }
                out[length] = '\0';
                break;
            case PP_TOKEN_PARAM:
            case PP_TOKEN_IDENT: {
                // A mark of the definition being read gets the level of its
                // call; a wide level is spelled out of the output's way.
                char mark[PARAM_WIDE_SIZE];
                std::string_view name(out, static_cast<std::size_t>(length));
                if (kind == PP_TOKEN_PARAM && length == PARAM_MARK_SIZE && out[3] == PARAM_MARK) {
                    if (level_fits_a_byte(level)) {
                        out[3] = static_cast<char>(level);
                    } else {
                        const int n = pp_argument_name(mark, out[2] - '0', level);
                        name = std::string_view(mark, static_cast<std::size_t>(n));
                    }
                }
                Macro* m = pp_find_macro(pp, name);
                if (m == nullptr) {
                    if (kind == PP_TOKEN_IDENT && if_mode) {
                        out[0] = '0';
                        out[1] = '\0';
                        length = 1;
                    }
                    break;
                }
                const MacroDefinition* def = m->definition;
                length = 0;  // the name leaves no trace
                if (def == nullptr)
                    break;
                if (if_mode && def->text[0] == '\0') {
                    out[0] = '1';
                    out[1] = '\0';
                    length = 1;
                    break;
                }
                if (--budget < 0 || level >= PP_CALL_LEVEL_MAX)
                    return fail(PP_EXPANSION_TOO_LONG);
                const bool call = def->param_count >= 0;
                if (call && pp_collect_arguments(pp, in, def, level) != 0)
                    return fail(PP_LINE_FAILED);
                if (!texts.push({def->text, call ? def->param_count : std::int16_t{-1}})) {
                    if (call) {
                        remove_arguments(pp, def->param_count, level);
                        --level;
                    }
                    pp_report(pp, PP_MSG_NO_MEMORY);
                    return fail(PP_LINE_FAILED);
                }
                break;
            }
            case PP_TOKEN_STRING:
                if (pp->c_quotes)
                    length = convert_escapes(out, length);
                break;
            case PP_TOKEN_OPEN_STRING:
                pp_report(pp, PP_MSG_MISMATCHED_QUOTE);
                return fail(PP_LINE_FAILED);
            default:
                break;
        }
        written += length;
    }
    output[written] = '\0';
    return written;
}

}  // namespace

int pp_argument_name(char* name, int index, std::int32_t level) {
    name[0] = PARAM_MARK;
    name[1] = PARAM_MARK;
    name[2] = static_cast<char>('0' + index);
    return 3 + write_level(name + 3, level);
}

int pp_expand(Preprocessor* pp, char* output, int room, const char* input, std::int32_t& level,
              bool if_mode) {
    if (room <= 0)
        return PP_EXPANSION_TOO_LONG;
    return expand(pp, output, room, input, level, if_mode);
}

// Rule: exactly as many arguments as parameters, split at depth-0 commas,
// each defined as the macro named by the mark of its index at the next
// call level. Traps: a mark copied from an enclosing definition that has
// no level yet gets this call's level; a mark cut by the end of the text
// is copied only as far as the text goes.
int pp_collect_arguments(Preprocessor* pp, const char*& pos, const MacroDefinition* def,
                         std::int32_t& level) {
    const char* open = pos;
    const char* p = pos;
    if (*p != '(')
        return pp_report(pp, PP_MSG_EXPECTED_PAREN), 1;
    ++p;
    int defined = 0;
    char last = '(';
    bool ok = true;
    for (int i = 0; i < def->param_count; ++i) {
        char define[PARAM_WIDE_SIZE + 1 + PP_ARGUMENT_MAX + 1];
        const int name_length = pp_argument_name(define, i, level + 1);
        define[name_length] = ' ';
        char* arg = define + name_length + 1;
        int n = 0;
        int depth = 0;
        while (*p != '\0' && !(depth == 0 && (*p == ',' || *p == ')'))) {
            if (p[0] == PARAM_MARK && p[1] == PARAM_MARK) {
                char mark[PARAM_WIDE_SIZE];
                int m = 0;
                while (m < PARAM_MARK_SIZE && p[m] != '\0')
                    mark[m] = p[m], ++m;
                int size = m;
                if (m == PARAM_MARK_SIZE && mark[3] == PARAM_MARK) {
                    size = pp_argument_name(mark, mark[2] - '0', level);
                } else if (m == PARAM_MARK_SIZE && mark[3] == PARAM_WIDE) {
                    while (m < PARAM_WIDE_SIZE && p[m] != '\0')
                        mark[m] = p[m], ++m;
                    size = m;
                }
                for (int k = 0; k < size && n < PP_ARGUMENT_MAX; ++k)
                    arg[n++] = mark[k];
                p += m;
                continue;
            }
            if (*p == '(')
                ++depth;
            if (*p == ')')
                --depth;
            if (n < PP_ARGUMENT_MAX)
                arg[n++] = *p;
            ++p;
        }
        arg[n] = '\0';
        if (*p == '\0') {
            ok = false;
            break;
        }
        if (pp_dir_define(pp, define, 0) != PP_OK) {
            ok = false;
            break;
        }
        ++defined;
        last = *p++;
    }
    if (ok && def->param_count == 0) {
        last = *p;
        if (*p != '\0')
            ++p;
    }
    ++level;
    if (ok && defined == def->param_count && last == ')') {
        pos = p;
        return 0;
    }
    remove_arguments(pp, defined, level);
    --level;
    pp_report(pp, PP_MSG_BAD_ARGUMENTS, open);
    return 1;
}

}  // namespace zs
