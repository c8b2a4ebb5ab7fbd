// Expansion writes straight into the caller's buffer: each token is read
// into the output at the write position with the room that is left, so a
// line that would not fit fails at the token that overflows, and nothing
// is ever written past the room. A macro name that is read into the output
// and then replaced leaves no trace, since the replacement is written over
// it. Recursion follows chains of macros, which the table keeps acyclic;
// its depth is still bounded so no input can exhaust the stack.
#include "preproc/macro_expand.h"

#include "base/hash_table.h"
#include "base/text.h"
#include "preproc/token_reader.h"

namespace zs {

namespace {

struct ExpandState {
    std::int32_t budget;  // replacements left for this line
};

bool is_octal(char c) {
    return c >= '0' && c <= '7';
}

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
        if (is_octal(s[r + 1])) {
            while (used < 3 && r + 1 + used < length && is_octal(s[r + 1 + used]))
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

void remove_arguments(Preprocessor* pp, int count, std::int16_t level) {
    for (int i = 0; i < count; ++i) {
        const char name[PARAM_MARK_SIZE] = {PARAM_MARK, PARAM_MARK, static_cast<char>('0' + i),
                                            static_cast<char>(level & 0xFF)};
        if (Macro* m = pp_find_macro(pp, std::string_view(name, PARAM_MARK_SIZE)))
            pp_remove_macro(pp, m);
    }
}

int expand(Preprocessor* pp, char* output, int room, const char* input, std::int16_t& level,
           bool if_mode, int depth, ExpandState& st);

bool is_word_char(char c) {
    return is_alnum(c) || c == '_';
}

// The length of the number or the identifier at `p` when expansion leaves
// it as it stands, else 0. Numbers follow the token reader: 0x and hex
// digits, 0 and octal digits, or decimal digits (so "08" is two tokens and
// the letters after "1E" an identifier of their own).
int pp_plain_word_length(const char* p, const HashTable* macros, bool if_mode) {
    const char c = *p;
    const char* end = p + 1;
    if (is_digit(c)) {
        if (c == '0' && p[1] == 'x') {
            end = p + 2;
            while (is_xdigit(*end))
                ++end;
        } else if (c == '0') {
            while (*end >= '0' && *end <= '7')
                ++end;
        } else {
            while (is_digit(*end))
                ++end;
        }
        return static_cast<int>(end - p);
    }
    if (if_mode || !(is_alpha(c) || c == '_'))
        return 0;
    while (is_word_char(*end))
        ++end;
    const auto length = static_cast<std::size_t>(end - p);
    if (txt_hash_may_hold(*macros, std::string_view(p, length)))
        return 0;
    return static_cast<int>(length);
}

// One replacement of the macro `m` whose name has just been read (and is
// in the output at `out`). Returns the characters written or PP_LINE_FAILED.
int replace(Preprocessor* pp, Macro* m, char* out, int room_left, const char*& input,
            std::int16_t& level, bool if_mode, int depth, ExpandState& st) {
    MacroDefinition* def = m->definition;
    if (def == nullptr)
        return 0;
    if (if_mode && def->text[0] == '\0') {
        out[0] = '1';
        out[1] = '\0';
        return 1;
    }
    if (--st.budget < 0 || depth >= PP_MACRO_DEPTH_MAX)
        return PP_LINE_FAILED;
    const bool function_like = def->param_count >= 0;
    const int params = def->param_count;
    if (function_like && pp_collect_arguments(pp, input, def, level) != 0)
        return PP_LINE_FAILED;
    int written = expand(pp, out, room_left, def->text, level, if_mode, depth + 1, st);
    if (function_like) {
        remove_arguments(pp, params, level);
        --level;
    }
    return written;
}

// Rule: token by token from the left; identifiers and parameter marks are
// looked up, '##' joins an identifier to what precedes it and otherwise
// removes itself. Traps: the room passed down is what is left, so the
// output never exceeds room - 1 characters; the argument macros of a call
// are removed even when its expansion failed, so none outlive the line.
int expand(Preprocessor* pp, char* output, int room, const char* input, std::int16_t& level,
           bool if_mode, int depth, ExpandState& st) {
    int written = 0;
    output[0] = '\0';
    while (*input != '\0') {
        // Most of a line is punctuation that expansion leaves alone: it is
        // copied as it stands, as far as the room allows. White space is
        // kept whole unless compact, and a run of it copied a character at a
        // time is the same run (and fails the line exactly when the run as
        // one token would not fit).
        while (written < room - 1 &&
               (pp_is_plain_char(*input) || (!pp->compact && pp_is_token_space(*input))))
            output[written++] = *input++;
        output[written] = '\0';
        if (*input == '\0')
            break;
        char* out = output + written;
        const int room_left = room - written;
        if (room_left <= 1)
            return PP_LINE_FAILED;
        // A number, or an identifier that no macro can be named (the
        // table's filter says so), stays as written outside #if mode: it is
        // measured and copied here as the token reader would have read it.
        if (const int n = pp_plain_word_length(input, pp->macros, if_mode); n > 0) {
            if (n > room_left - 1)
                return PP_LINE_FAILED;  // the token reader's "too long"
            for (int i = 0; i < n; ++i)
                out[i] = input[i];
            out[n] = '\0';
            input += n;
            written += n;
            continue;
        }
        int length = 0;
        PpToken kind = pp_scan_token(input, out, room_left - 1, pp->compact, pp->c_quotes, &length);
        switch (kind) {
            case PP_TOKEN_TOO_LONG:
                return PP_LINE_FAILED;
            case PP_TOKEN_PASTE:
                length = 0;
                if (*input != '\0' && !is_alpha(*input) && *input != '_') {
                    out[0] = *input++;
                    length = 1;
                }
                out[length] = '\0';
                break;
            case PP_TOKEN_PARAM:
                if (length == PARAM_MARK_SIZE && out[3] == PARAM_MARK)
                    out[3] = static_cast<char>(level & 0xFF);
                [[fallthrough]];
            case PP_TOKEN_IDENT:
                if (Macro* m = pp_find_macro(
                        pp, std::string_view(out, static_cast<std::size_t>(length)))) {
                    int n = replace(pp, m, out, room_left, input, level, if_mode, depth, st);
                    if (n < 0)
                        return PP_LINE_FAILED;
                    length = n;
                } else if (kind == PP_TOKEN_IDENT && if_mode) {
                    out[0] = '0';
                    out[1] = '\0';
                    length = 1;
                }
                break;
            case PP_TOKEN_STRING:
                if (pp->c_quotes)
                    length = convert_escapes(out, length);
                break;
            case PP_TOKEN_OPEN_STRING:
                pp_report(pp, PP_MSG_MISMATCHED_QUOTE);
                return PP_LINE_FAILED;
            default:
                break;
        }
        written += length;
    }
    output[written] = '\0';
    return written;
}

}  // namespace

int pp_expand(Preprocessor* pp, char* output, int room, const char* input, std::int16_t& level,
              bool if_mode) {
    if (room <= 0)
        return PP_LINE_FAILED;
    ExpandState st{PP_EXPANSION_BUDGET};
    return expand(pp, output, room, input, level, if_mode, 0, st);
}

// Rule: exactly as many arguments as parameters, split at depth-0 commas,
// each defined as the macro named by the mark of its index at the next
// call level. Traps: a mark copied from an enclosing definition that has
// no level yet gets this call's level; a mark cut by the end of the text
// is copied only as far as the text goes.
int pp_collect_arguments(Preprocessor* pp, const char*& pos, const MacroDefinition* def,
                         std::int16_t& level) {
    const char* open = pos;
    const char* p = pos;
    if (*p != '(')
        return pp_report(pp, PP_MSG_EXPECTED_PAREN), 1;
    ++p;
    const auto next_level = static_cast<char>((level + 1) & 0xFF);
    int defined = 0;
    char last = '(';
    bool ok = true;
    for (int i = 0; i < def->param_count; ++i) {
        char define[PARAM_MARK_SIZE + 1 + PP_ARGUMENT_MAX + 1] = {
            PARAM_MARK, PARAM_MARK, static_cast<char>('0' + i), next_level, ' '};
        char* arg = define + PARAM_MARK_SIZE + 1;
        int n = 0;
        int depth = 0;
        while (*p != '\0' && !(depth == 0 && (*p == ',' || *p == ')'))) {
            if (p[0] == PARAM_MARK && p[1] == PARAM_MARK) {
                char mark[PARAM_MARK_SIZE];
                int m = 0;
                while (m < PARAM_MARK_SIZE && p[m] != '\0')
                    mark[m] = p[m], ++m;
                if (m == PARAM_MARK_SIZE && mark[3] == PARAM_MARK)
                    mark[3] = static_cast<char>(level & 0xFF);
                for (int k = 0; k < m && n < PP_ARGUMENT_MAX; ++k)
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
