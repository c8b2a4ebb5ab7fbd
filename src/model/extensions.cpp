// The language extension loader. Each -l file is found in the current
// directory or a -s directory and read through its own preprocessor; each
// line is tokenized in extension mode, so that the definition
// NAME%:(A$,B%,C*,...) arrives as one procedure-name token whose children
// are the argument names and commas. The argument types are the names'
// attributes (with TYPE_ANY for a '*' suffix and TYPE_REST for "...").
// A name defined again keeps its first definition; an identical
// redefinition is accepted without a word.
#include "model/extensions.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/input_lists.h"
#include "model/program.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs {

namespace {

// The longest definition file name once the default extension is added.
constexpr std::size_t LEX_NAME_LIMIT = 13;

// Walks the argument list below the name token into `types` (ended by a 0
// entry). Each argument is a plain name, optionally followed by one comma.
// Returns 0 when the list is sound, else the error code: 15 as soon as the
// 128th argument is stored, whatever follows it; 25 for any other token.
int read_argument_types(const Token* name_token, std::uint16_t* types) {
    int count = 0;
    for (const Token* token = name_token->first_child; token != nullptr;) {
        if (token->kind != TOK_NAME || token->first_child != nullptr)
            return 25;
        types[count++] = token->attribute;
        if (count > LEX_MAX_ARGS)
            return 15;
        token = token->next;
        if (token == nullptr)
            break;
        if (token->kind != TOK_COMMA)
            return 25;
        token = token->next;
    }
    types[count] = 0;
    return 0;
}

bool same_definition(const LanguageExtension* existing, std::uint16_t result_type,
                     const std::uint16_t* types) {
    if (existing->result_type != result_type)
        return false;
    for (int i = 0; i <= LEX_MAX_ARGS; ++i) {
        if (existing->argument_types[i] != types[i])
            return false;
        if (types[i] == 0)
            return true;
    }
    return true;
}

// One definition line, already tokenized. Errors leave the line unused.
void define_extension(Program& program, const Preprocessor* pp) {
    Diagnostics& diag = program.diag;
    const Token* name_token = program.tokens.first;
    if (name_token == nullptr || name_token->kind != TOK_PROC_NAME) {
        diag.report(MSG_NO_EXTENSION_NAME, pp_position(pp));
        return;
    }
    // One spare entry beyond the 0 entry: the walk stores the 128th
    // argument before it reports it.
    std::uint16_t types[LEX_MAX_ARGS + 2];
    if (int error = read_argument_types(name_token, types); error != 0) {
        diag.report(error, pp_position(pp));
        return;
    }
    if (name_token->next != nullptr) {
        diag.report(MSG_BAD_EXTENSION_DEFINITION, pp_position(pp));
        return;
    }

    Model& model = program.model;
    if (const LanguageExtension* existing = mdl_find_extension(model, name_token->text)) {
        if (!same_definition(existing, name_token->attribute, types))
            diag.report(MSG_EXTENSION_REDECLARED, pp_position(pp), name_token->text);
        return;
    }

    void* block = program.host.allocate(sizeof(LanguageExtension));
    if (block == nullptr) {
        diag.report(MSG_NO_MEMORY, Position{});
        return;
    }
    auto* extension = new (block) LanguageExtension();
    txt_copy(extension->name, sizeof extension->name, name_token->text);
    extension->result_type = name_token->attribute;
    for (int i = 0; i <= LEX_MAX_ARGS; ++i) {
        extension->argument_types[i] = types[i];
        if (types[i] == 0)
            break;
    }
    extension->next = model.extension_list;
    model.extension_list = extension;
}

}  // namespace

// A file that cannot be found is passed over. One that the probe found but
// the preprocessor cannot open (out of memory, or gone since; reported by
// the preprocessor) ends the loading: the later files are not read.
void lex_load_all(Program& program) {
    for (const std::string& lex_name : program.settings.lex_names) {
        std::string name = lex_name;
        txt_upper(name);
        txt_default_extension(name, "LEX", LEX_NAME_LIMIT);

        std::string path = inp_find_file(program.host, name, name, program.settings.lex_paths);
        if (path.empty()) {
            program.diag.report(MSG_CANNOT_OPEN, Position{}, name.c_str());
            continue;
        }
        PpReader reader;
        if (reader.open(program.host, path, program.pp_options(), program) != PP_OK)
            break;
        lex_read_file(program, reader.get());
    }
    program.tokens.release();
}

void lex_read_file(Program& program, Preprocessor* pp) {
    char line[PP_LINE_SIZE];
    while (pp_read_source_line(pp, line, PP_UPPER_CASE) == PP_OK) {
        tok_tokenize_line(program, pp, line, TOK_MODE_EXTENSION);
        define_extension(program, pp);
    }
}

}  // namespace zs
