// Macro definitions and their table. Object-like texts are stored as
// written; function-like texts are stored encoded, each parameter name
// replaced by its four-byte mark (PARAM_MARK, PARAM_MARK, '0' + index,
// PARAM_MARK), so expansion finds parameters as macros of their own.
//
// The circularity test follows every name of a new definition through the
// table. The table never holds a cycle, so a path can only come back to
// the new macro itself, and only through a definition that names it: the
// names every definition has named are kept in a set, and a macro that no
// definition names (the usual case, and every macro of a chain defined
// from its far end) needs no search. Otherwise a depth-first walk with its
// own stack follows the names; each macro it meets is marked with the pass
// number and not entered again, which keeps the walk linear in the table's
// size however the definitions share names, and bounded by it at any
// depth.
#include "preproc/macro_table.h"

#include <cstring>

#include "base/hash_table.h"
#include "base/text.h"
#include "preproc/work_stack.h"

namespace zs {

namespace {

MacroDefinition* make_definition(Preprocessor* pp, std::int16_t param_count,
                                 std::string_view text) {
    void* block = pp->host->allocate(sizeof(MacroDefinition) + text.size() + 1);
    if (block == nullptr)
        return nullptr;
    auto* def = static_cast<MacroDefinition*>(block);
    def->param_count = param_count;
    def->borrowed = false;
    def->text = reinterpret_cast<char*>(def + 1);
    std::memcpy(def->text, text.data(), text.size());
    def->text[text.size()] = '\0';
    return def;
}

const char* skip_blanks(const char* p) {
    return txt_skip_space(p);
}

// Reads the parameter list after the '(' at `p`. On success `p` is after
// the ')' and `names` holds the parameters.
bool read_parameters(const char*& p, char names[PP_MAX_PARAMS][PP_NAME_LIMIT + 1], int& count) {
    count = 0;
    ++p;  // the '('
    if (*p == ')') {
        ++p;
        return true;
    }
    for (;;) {
        p = skip_blanks(p);
        if (pp_scan_token(p, names[count], PP_NAME_LIMIT, false, false) != PP_TOKEN_IDENT)
            return false;
        ++count;
        p = skip_blanks(p);
        if (*p == ')') {
            ++p;
            return true;
        }
        if (*p != ',' || count == PP_MAX_PARAMS)
            return false;
        ++p;
        if (*p == ')') {  // a trailing comma ends the list
            ++p;
            return true;
        }
    }
}

// Encodes a function-like replacement text: parameter names become marks.
// The result is cut at PP_DEFINITION_MAX characters.
int encode_text(const char* p, char names[PP_MAX_PARAMS][PP_NAME_LIMIT + 1], int count, char* out) {
    int length = 0;
    char token[PP_LINE_SIZE];
    auto append = [&](const char* s, int n) {
        if (n > PP_DEFINITION_MAX - length)
            n = PP_DEFINITION_MAX - length;
        std::memcpy(out + length, s, static_cast<std::size_t>(n));
        length += n;
    };
    while (*p != '\0' && length < PP_DEFINITION_MAX) {
        int token_length = 0;
        PpToken kind = pp_scan_token(p, token, PP_LINE_SIZE - 1, false, false, &token_length);
        if (kind == PP_TOKEN_IDENT) {
            int i = 0;
            while (i < count && std::strcmp(token, names[i]) != 0)
                ++i;
            if (i < count) {
                const char mark[PARAM_MARK_SIZE] = {PARAM_MARK, PARAM_MARK,
                                                    static_cast<char>('0' + i), PARAM_MARK};
                append(mark, PARAM_MARK_SIZE);
                continue;
            }
        }
        append(token, token_length);
    }
    out[length] = '\0';
    return length;
}

// Entries of the set of named names, and its sizes.
struct NamedName {
    char name[PP_NAME_LIMIT + 1];
};
constexpr unsigned NAMED_BUCKETS = 512;
constexpr unsigned NAMED_BLOCK = 64;

}  // namespace

int pp_note_named_name(Preprocessor* pp, std::string_view name) {
    if (pp->named_names == nullptr &&
        txt_hash_create(*pp->host, &pp->named_names, sizeof(NamedName), NAMED_BUCKETS,
                        NAMED_BLOCK) != HASH_OK)
        return PP_MSG_NO_MEMORY;
    if (txt_hash_insert(*pp->named_names, name) == HASH_NO_MEMORY)
        return PP_MSG_NO_MEMORY;
    return PP_OK;
}

namespace {

// Adds every name that `text` gives the circularity test (identifiers of
// at most 32 characters outside strings) to the set of named names.
// Returns PP_OK or -10109 (not reported).
int note_named_names(Preprocessor* pp, const char* text) {
    char token[PP_NAME_LIMIT + 1];
    for (const char* p = text; *p != '\0';) {
        int length = 0;
        if (pp_scan_token(p, token, PP_NAME_LIMIT, false, pp->c_quotes, &length) != PP_TOKEN_IDENT)
            continue;
        if (int status =
                pp_note_named_name(pp, std::string_view(token, static_cast<std::size_t>(length)));
            status != PP_OK)
            return status;
    }
    return PP_OK;
}

// One macro the walk has entered, and where it is in its text.
struct WalkFrame {
    const char* position;
};

// Rule: a depth-first walk from `macro`'s text over the identifiers that
// name macros; true when one is `macro` itself. Trap: a macro is marked
// when it is entered, so none is walked twice in one pass.
int walk_is_circular(Preprocessor* pp, const Macro* macro) {
    ++pp->circular_pass;
    if (pp->circular_pass == 0)
        ++pp->circular_pass;  // 0 marks "never searched"
    WorkStack<WalkFrame, 32> stack(*pp->host);
    if (!stack.push({macro->definition->text}))
        return PP_MSG_NO_MEMORY;
    char token[PP_NAME_LIMIT + 1];
    while (!stack.empty()) {
        const char*& p = stack.top().position;
        if (*p == '\0') {
            stack.pop();
            continue;
        }
        if (pp_scan_token(p, token, PP_NAME_LIMIT, false, pp->c_quotes) != PP_TOKEN_IDENT)
            continue;
        Macro* m = pp_find_macro(pp, token);
        if (m == nullptr || m->definition == nullptr || m->harmless_pass == pp->circular_pass)
            continue;
        if (m == macro)
            return 1;
        m->harmless_pass = pp->circular_pass;
        if (!stack.push({m->definition->text}))
            return PP_MSG_NO_MEMORY;
    }
    return 0;
}

void release_own(Host& host, MacroDefinition* def) {
    if (def != nullptr && !def->borrowed)
        host.release(def);
}

int release_definition(void* data, void* host) {
    auto* m = static_cast<Macro*>(data);
    release_own(*static_cast<Host*>(host), m->definition);
    m->definition = nullptr;
    return 0;
}

}  // namespace

void pp_remove_macro(Preprocessor* pp, Macro* macro) {
    release_own(*pp->host, macro->definition);
    macro->definition = nullptr;
    txt_hash_remove(*pp->macros, macro);
}

void pp_release_macros(Preprocessor* pp) {
    if (pp->macros == nullptr)
        return;
    txt_hash_for_each(*pp->macros, release_definition, pp->host);
    txt_hash_destroy(pp->macros);
    pp->macros = nullptr;
    txt_hash_destroy(pp->named_names);
    pp->named_names = nullptr;
}

void pp_clear_macros(Preprocessor* pp) {
    if (pp->macros == nullptr)
        return;
    txt_hash_for_each(*pp->macros, release_definition, pp->host);
    txt_hash_clear(*pp->macros);
    if (pp->named_names != nullptr)
        txt_hash_clear(*pp->named_names);
}

int pp_is_circular(Preprocessor* pp, const Macro* macro) {
    if (macro->name[0] == PARAM_MARK)
        return 0;  // no name in a text leads to an argument
    if (int status = note_named_names(pp, macro->definition->text); status != PP_OK)
        return status;
    if (pp->named_names == nullptr || txt_hash_find(*pp->named_names, macro->name) == nullptr)
        return 0;
    return walk_is_circular(pp, macro);
}

// Rule: name, then '(' directly after it for a function-like macro, else
// the rest of the line after the blanks is the text. A name defined
// already keeps its first definition. Traps: a name longer than 32
// characters is a bad identifier, not a shorter name; every refusal must
// leave no half-built entry in the table.
int pp_dir_define(Preprocessor* pp, const char* text, int) {
    pp->macros_as_opened = false;
    const char* p = skip_blanks(text);
    if (*p == '\0')
        return pp_report(pp, PP_MSG_BAD_DEFINE_NAME);
    char name[PP_NAME_LIMIT + 1];
    PpToken kind = pp_scan_token(p, name, PP_NAME_LIMIT, false, pp->c_quotes);
    if (kind != PP_TOKEN_IDENT && kind != PP_TOKEN_PARAM)
        return pp_report(pp, PP_MSG_BAD_DEFINE_NAME);
    // One lookup for the duplicate test and the insertion: a name present
    // already is found before any room is sought.
    void* data = nullptr;
    const int inserted = txt_hash_insert(*pp->macros, name, &data);
    if (inserted == 1) {
        if (pp->warn_duplicate)
            pp_report(pp, PP_MSG_DUPLICATE, name);
        return PP_OK;
    }
    if (inserted == HASH_NO_MEMORY)
        return pp_report(pp, PP_MSG_NO_MEMORY);
    auto* macro = static_cast<Macro*>(data);
    macro->definition = nullptr;
    macro->harmless_pass = 0;

    MacroDefinition* def = nullptr;
    if (*p == '(') {
        char params[PP_MAX_PARAMS][PP_NAME_LIMIT + 1];
        int count = 0;
        char encoded[PP_LINE_SIZE];
        if (read_parameters(p, params, count)) {
            int length = encode_text(skip_blanks(p), params, count, encoded);
            def = make_definition(pp, static_cast<std::int16_t>(count),
                                  std::string_view(encoded, static_cast<std::size_t>(length)));
        }
        if (def == nullptr) {
            pp_remove_macro(pp, macro);
            return pp_report(pp, PP_MSG_BAD_DEFINITION, name);
        }
    } else {
        def = make_definition(pp, -1, skip_blanks(p));
        if (def == nullptr) {
            pp_remove_macro(pp, macro);
            return pp_report(pp, PP_MSG_NO_MEMORY);
        }
    }
    macro->definition = def;
    const int circular = pp_is_circular(pp, macro);
    if (circular != 0) {
        pp_remove_macro(pp, macro);
        return pp_report(pp, circular == 1 ? PP_MSG_CIRCULAR : PP_MSG_NO_MEMORY, name);
    }
    return PP_OK;
}

int pp_dir_undef(Preprocessor* pp, const char* text, int) {
    pp->macros_as_opened = false;
    const char* p = skip_blanks(text);
    if (*p == '\0')
        return pp_report(pp, PP_MSG_UNDEF_MISSING);
    char name[PP_NAME_LIMIT + 1];
    if (pp_scan_token(p, name, PP_NAME_LIMIT, false, pp->c_quotes) != PP_TOKEN_IDENT)
        return pp_report(pp, PP_MSG_UNDEF_BAD, name);
    Macro* macro = pp_find_macro(pp, name);
    if (macro == nullptr) {
        // Only a warning: the rest of the input is still read.
        pp_report(pp, PP_MSG_UNDEF_UNKNOWN, name);
        return PP_OK;
    }
    pp_remove_macro(pp, macro);
    return PP_OK;
}

int pp_define_text(Preprocessor* pp, const char* text) {
    char copy[PP_LINE_SIZE];
    txt_copy(copy, sizeof copy, text);
    if (char* eq = std::strchr(copy, '='))
        *eq = ' ';
    return pp_dir_define(pp, copy, 0);
}

int pp_undefine_text(Preprocessor* pp, const char* name) {
    return pp_dir_undef(pp, name, 1);
}

}  // namespace zs
