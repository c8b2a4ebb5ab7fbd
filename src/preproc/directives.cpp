// Directive handlers. The conditional stack (`if_depth`, `before_else`)
// belongs to the preprocessor, not to a file, so a level opened in an
// included file may be closed by the including one. Skipping never
// recurses: nested blocks inside a skipped branch are counted.
#include "preproc/directives.h"

#include <cstring>

#include "base/number_conversion.h"
#include "base/text.h"
#include "preproc/if_expr.h"
#include "preproc/macro_expand.h"
#include "preproc/macro_table.h"
#include "preproc/source_stack.h"
#include "preproc/token_reader.h"

namespace zs {

namespace {

// ORDER PpDirective
const char* const directive_names[] = {"define", "undef", "line", "include", "ifdef",
                                       "ifndef", "if",    "else", "endif"};

int define_handler(Preprocessor* pp, char* text, int index) {
    return pp_dir_define(pp, text, index);
}
int undef_handler(Preprocessor* pp, char* text, int index) {
    return pp_dir_undef(pp, text, index);
}

// ORDER PpDirective
const PpDirectiveHandler directive_handlers[] = {define_handler, undef_handler, pp_dir_line,
                                                 pp_dir_include, pp_dir_if,     pp_dir_if,
                                                 pp_dir_if,      pp_dir_else,   pp_dir_endif};

bool is_if_family(int d) {
    return d == PP_DIR_IFDEF || d == PP_DIR_IFNDEF || d == PP_DIR_IF;
}

// The condition of #if: the expression expanded in #if mode, then
// evaluated; a text that cannot be expanded or evaluated counts as true.
bool if_condition(Preprocessor* pp, const char* text) {
    char expanded[PP_LINE_SIZE];
    std::int32_t level = PP_IF_CALL_LEVEL;
    if (pp_expand(pp, expanded, PP_LINE_SIZE, text, level, true) < 0) {
        pp_report(pp, PP_MSG_CANNOT_EXPAND_IF, text);
        pp_report(pp, PP_MSG_BAD_IF);
        return true;
    }
    const char* pos = expanded;
    std::int32_t value = 0;
    if (ppx_evaluate(pos, value) != PPX_OK) {
        pp_report(pp, PP_MSG_BAD_IF);
        return true;
    }
    return value != 0;
}

bool ifdef_condition(Preprocessor* pp, const char* text, int index) {
    char name[PP_NAME_LIMIT + 1];
    const char* p = text;
    if (pp_scan_token(p, name, PP_NAME_LIMIT, false, pp->c_quotes) != PP_TOKEN_IDENT) {
        pp_report(pp, PP_MSG_MISSING_IDENT);
        return true;
    }
    bool defined = pp_find_macro(pp, name) != nullptr;
    return index == PP_DIR_IFDEF ? defined : !defined;
}

}  // namespace

int pp_find_directive(const char* name) {
    // The first character settles most comparisons without a call.
    for (int i = 0; i < PP_DIR_NOT_FOUND; ++i)
        if (name[0] == directive_names[i][0] && std::strcmp(name, directive_names[i]) == 0)
            return i;
    return PP_DIR_NOT_FOUND;
}

PpDirectiveHandler pp_directive_handler(int index) {
    return directive_handlers[index];
}

int pp_line_directive(char* line) {
    char* p = txt_skip_space(line);
    if (*p != '#')
        return PP_DIR_NOT_FOUND;
    p = txt_skip_space(p + 1);
    char* end = p;
    while (*end != '\0' && !is_space(*end))
        ++end;
    char saved = *end;
    *end = '\0';
    int d = pp_find_directive(p);
    *end = saved;
    return d;
}

int pp_dir_include(Preprocessor* pp, char* text, int) {
    if (pp->current == PP_MAX_FRAMES - 1)
        return pp_report(pp, PP_MSG_INCLUDE_DEPTH);
    char* p = txt_skip_space(text);
    if (*p != '<' && *p != '"')
        return pp_report(pp, PP_MSG_INCLUDE_EXPECTED);
    const bool angle = *p == '<';
    const char close = angle ? '>' : '"';
    char* name = p + 1;
    char* end = std::strchr(name, close);
    if (end == nullptr)
        return pp_report(pp, PP_MSG_INCLUDE_MISMATCH, close);
    *end = '\0';
    return pp_open_include(pp, name, angle);
}

// Rule: a number up to 32759 that ends at white space or the end, then
// optionally a name of letters, digits and '_'. Trap: the number given is
// that of the #line line itself; the next line counts one more.
int pp_dir_line(Preprocessor* pp, char* text, int) {
    char* p = txt_skip_space(text);
    if (!is_digit(*p))
        return pp_report(pp, PP_MSG_LINE_BAD);
    std::int16_t number = 0;
    const char* after = txt_parse_int16(p, &number, 10);
    if (after == nullptr || number > PP_LINE_NUMBER_MAX)
        return pp_report(pp, PP_MSG_LINE_OVERFLOW);
    if (*after != '\0' && !is_space(*after))
        return pp_report(pp, PP_MSG_LINE_SPACE);
    p = txt_skip_space(const_cast<char*>(after));
    SourceFrame& frame = pp->frames[pp->current];
    if (*p == '\0') {
        frame.line = number;
        return PP_OK;
    }
    std::string name;
    while ((is_alnum(*p) || *p == '_') && name.size() < static_cast<std::size_t>(PP_PATH_MAX))
        name += *p++;
    if (name.empty())
        return pp_report(pp, PP_MSG_LINE_NO_NAME);
    std::string directory;
    std::string file_name;
    txt_split_path(directory, file_name, name);
    txt_copy(frame.name, sizeof frame.name, file_name);
    txt_copy(frame.directory, sizeof frame.directory, directory);
    frame.line = number;
    return PP_OK;
}

namespace {

// Drops the lines of a false branch of the innermost level, nested levels
// whole, up to its #endif (the level closes) or, when `stop_at_else`, its
// #else (the level's second branch is read).
int skip_branch(Preprocessor* pp, bool stop_at_else) {
    char line[PP_LINE_SIZE];
    for (;;) {
        int status = pp_read_physical_line(pp, line);
        if (status != PP_OK)
            return status;
        int d = pp_line_directive(line);
        if (is_if_family(d)) {
            status = pp_skip_block(pp, line);
            if (status < 0)
                return status;
        } else if (d == PP_DIR_ELSE && stop_at_else) {
            pp->before_else[pp->if_depth] = 0;
            return PP_OK;
        } else if (d == PP_DIR_ENDIF) {
            --pp->if_depth;
            return PP_OK;
        }
    }
}

}  // namespace

// Rule: open a level, then for a false condition drop lines up to this
// level's #else (its second branch is read) or #endif (the level closes).
// Traps: the level is open while skipping, so the end of the input inside
// it reports the missing #endif; a bad condition counts as true.
int pp_dir_if(Preprocessor* pp, char* text, int index) {
    if (pp->if_depth == PP_MAX_IF_DEPTH)
        return pp_report(pp, PP_MSG_IF_DEPTH);
    const char* p = txt_skip_space(text);
    bool condition = index == PP_DIR_IF ? if_condition(pp, p) : ifdef_condition(pp, p, index);
    ++pp->if_depth;
    pp->before_else[pp->if_depth] = 1;
    if (condition)
        return PP_OK;
    return skip_branch(pp, true);
}

int pp_dir_else(Preprocessor* pp, char*, int) {
    if (pp->if_depth == 0 || pp->before_else[pp->if_depth] == 0) {
        pp_report(pp, PP_MSG_ELSE_UNMATCHED);
        return PP_OK;
    }
    return skip_branch(pp, false);
}

int pp_dir_endif(Preprocessor* pp, char*, int) {
    if (pp->if_depth == 0)
        pp_report(pp, PP_MSG_ENDIF_UNMATCHED);
    else
        --pp->if_depth;
    return PP_OK;
}

int pp_skip_block(Preprocessor* pp, char* line) {
    std::int32_t depth = 1;
    for (;;) {
        int status = pp_read_physical_line(pp, line);
        if (status != PP_OK)
            return status;
        int d = pp_line_directive(line);
        if (is_if_family(d))
            ++depth;
        else if (d == PP_DIR_ENDIF && --depth == 0)
            return 0;
    }
}

}  // namespace zs
