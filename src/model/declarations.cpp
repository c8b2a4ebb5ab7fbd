// The declaration pass. Each source file is read once, line by line, by a
// small state machine:
//
//   looking (0)  -- header line -->  in procedure (1)  or  refused (-1)
//   in procedure: the LOCAL and GLOBAL lines that follow the header, then,
//                 in PROC style, the body up to ENDP (-> looking)
//   refused:      in PROC style the lines up to ENDP (-> looking)
//
// A file whose first header has no PROC holds one procedure: the pass stops
// after its declarations. Once a PROC header has been seen the file stays
// in PROC style, and between procedures APP ... ENDA blocks are skipped.
//
// Every line is tokenized exactly once: the line that ends a procedure's
// declarations is already tokenized when the search for ENDP begins, and
// that search walks the same tokens, so a lexical error on it is reported
// once. The file is read through a recording reader (source_reader.h), so
// the body pass reads it again without a second preprocessor.
//
// Lookups stay linear in the size of the program: procedures through the
// model's index, the paths of `source_files` (for LOADM) through a set of
// upper-cased paths caught up with the list's tail, and a procedure's locals
// through a set once the procedure has more than a handful.
#include "model/declarations.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/input_lists.h"
#include "model/program.h"
#include "model/source_reader.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/dos_path.h"
#include "preproc/preprocessor.h"

namespace zs {

namespace {

// Up to this many locals a procedure's list is searched directly; beyond
// it the names go into a set, so a procedure with thousands of locals is
// not checked in quadratic time.
constexpr std::size_t LOCALS_SEARCHED_DIRECTLY = 16;

bool is_keyword(const Token* t) {
    return t->kind >= 1 && t->kind <= KEYWORD_COUNT;
}

// The part of a path behind the last '\', else behind the last ':', else
// the whole path.
std::string_view name_part(std::string_view path) {
    return path.substr(txt_name_start(path));
}

// Everything `decl_scan_file` knows about the file it reads.
struct FileScan {
    explicit FileScan(Program& p) : program(p) {}
    Program& program;
    SourceFile* file = nullptr;
    SourceReader* reader = nullptr;
    InternedName* file_name = nullptr;  // file field of the file's procedures
    std::string expected_name;          // the file's name up to its first '.', and ':'
    char line[PP_LINE_SIZE] = {};
    bool at_eof = false;
    int state = DECL_LOOKING;
    bool proc_style = false;
    bool in_app = false;
    Procedure* procedure = nullptr;

    // Position of declarations on the current line, taken once per line.
    bool position_valid = false;
    InternedName* position_file = nullptr;
    std::int32_t position_line = 0;

    // Names of the procedure's locals once there are many of them.
    std::size_t local_count = 0;
    std::unordered_set<std::string_view> local_names;
};

// The next line into the buffer; false at the end of the input, after which
// the preprocessor is not read again.
bool read_line(FileScan& s) {
    if (s.at_eof)
        return false;
    if (!s.reader->read_line(s.line)) {
        s.at_eof = true;
        s.line[0] = '\0';
        return false;
    }
    s.position_valid = false;
    return true;
}

void tokenize(FileScan& s) {
    tok_tokenize_line(s.program, s.reader->position(), s.line, TOK_MODE_SOURCE);
}

const Token* first_token(const FileScan& s) {
    return s.program.tokens.first;
}

void report(FileScan& s, int code, ...) {
    va_list args;
    va_start(args, code);
    s.program.diag.vreport(code, s.reader->position(), args);
    va_end(args);
}

// File and line of a declaration: where the preprocessor is, which is an
// included file's name and line when the text comes from an include.
void take_position(FileScan& s) {
    if (s.position_valid)
        return;
    s.position_line = s.reader->line();
    s.position_file = s.reader->file_name();
    s.position_valid = true;
}

void add_parameter(FileScan& s, const Token* t) {
    take_position(s);
    Variable* v = mdl_new_variable(s.program, s.procedure->declarations_arena, t->text,
                                   t->attribute, s.position_file, s.position_line);
    if (v != nullptr)
        mdl_add_parameter(s.procedure, v);
}

bool local_exists(FileScan& s, std::string_view name) {
    if (s.local_count <= LOCALS_SEARCHED_DIRECTLY)
        return mdl_find_variable(name, s.procedure->locals) != nullptr;
    return s.local_names.count(name) != 0;
}

void remember_local(FileScan& s, const Variable* v) {
    ++s.local_count;
    if (s.local_count == LOCALS_SEARCHED_DIRECTLY + 1) {
        for (const Variable* l = s.procedure->locals; l != nullptr; l = l->next)
            s.local_names.insert(l->name);
    } else if (s.local_count > LOCALS_SEARCHED_DIRECTLY + 1) {
        s.local_names.insert(v->name);
    }
}

void declare(FileScan& s, bool local, const char* name, std::uint16_t type) {
    take_position(s);
    if (local) {
        if (local_exists(s, name)) {
            report(s, MSG_LOCAL_REDECLARED, name);
            return;
        }
        Variable* v = mdl_new_variable(s.program, s.procedure->locals_arena, name, type,
                                       s.position_file, s.position_line);
        if (v == nullptr)
            return;
        mdl_add_local(s.procedure, v);
        remember_local(s, v);
    } else {
        Variable* v = mdl_new_variable(s.program, s.procedure->declarations_arena, name, type,
                                       s.position_file, s.position_line);
        if (v != nullptr)
            mdl_add_global(s.program.model, s.procedure, v);
    }
}

// One LOCAL or GLOBAL statement: names separated by commas (a trailing
// comma is allowed). A string needs a plain subscript, its length, and is
// an array when the subscript has a second item. The first fault ends the
// statement; the names before it stay declared.
void declare_list(FileScan& s, const Token* statement) {
    const bool local = statement->kind == KW_LOCAL;
    const Token* c = statement->first_child;
    while (c != nullptr) {
        if (c->kind != TOK_NAME) {
            if (c->kind == TOK_PROC_NAME || is_keyword(c) || c->kind == TOK_STRING_CALL)
                report(s, MSG_BAD_DECLARATION, c->text);
            else
                report(s, MSG_BAD_DECLARATION_LIST);
            return;
        }
        std::uint16_t type = c->attribute;
        if (type & TYPE_STRING) {
            const Token* subscript = c->first_child;
            if (subscript == nullptr || subscript->first_child != nullptr) {
                report(s, MSG_BAD_DECLARATION, c->text);
                return;
            }
            type = TYPE_STRING;
            for (const Token* item = subscript; item != nullptr; item = item->next) {
                if (item->kind == TOK_COMMA) {
                    type = TYPE_STRING | TYPE_ARRAY;
                    break;
                }
            }
        }
        declare(s, local, c->text, type);
        const Token* after = c->next;
        if (after == nullptr)
            return;
        if (after->kind != TOK_COMMA) {
            report(s, MSG_BAD_DECLARATION_LIST);
            return;
        }
        c = after->next;
    }
}

// The header's parameters, then what follows the header. A fault leaves the
// procedure with the parameters before it, and state refused.
void read_parameters(FileScan& s, const Token* header) {
    bool after_parameter = false;
    for (const Token* t = header->first_child; t != nullptr; t = t->next) {
        if (t->kind == TOK_NAME && t->first_child == nullptr) {
            add_parameter(s, t);
            after_parameter = true;
            continue;
        }
        if (t->kind == TOK_COMMA && after_parameter) {
            after_parameter = false;
            continue;
        }
        if (is_keyword(t) || t->kind == TOK_STRING_CALL || t->kind == TOK_PROC_NAME ||
            t->kind == TOK_NAME)
            report(s, MSG_BAD_PROCEDURE_ARGUMENT, t->text);
        else
            report(s, MSG_BAD_PROCEDURE_DEFINITION);
        s.state = DECL_REFUSED;
        return;
    }
    const Token* rest = header->next;
    if (rest != nullptr && rest->kind == TOK_SEPARATOR)
        rest = rest->next;
    if (rest != nullptr) {
        report(s, MSG_BAD_PROCEDURE_DEFINITION);
        s.state = DECL_REFUSED;
    }
}

// A header line (its tokens in the program's token line): the procedure's name, the
// checks against the file's name or alias, the procedure and its
// parameters. Sets the state to in-procedure or refused.
void begin_procedure(FileScan& s, const Token* first) {
    const Token* header = first;
    if (first->kind == KW_PROC) {
        s.proc_style = true;
        header = first->first_child;
    }
    s.state = DECL_IN_PROC;
    s.procedure = nullptr;
    if (header == nullptr || header->kind != TOK_PROC_NAME) {
        report(s, MSG_BAD_PROCEDURE_DEFINITION);
        s.state = DECL_REFUSED;
        return;
    }

    std::string name = header->text;
    if (!s.proc_style) {
        char* alias = s.file->alias;
        const std::size_t length = std::strlen(alias);
        if (length != 0) {
            // The field has room for a 13-character alias and its ':'.
            if (length + 1 < sizeof s.file->alias) {
                alias[length] = ':';
                alias[length + 1] = '\0';
            }
            report(s, MSG_ALIAS_RENAME, header->text, alias);
            name = alias;
        } else if (name != s.expected_name) {
            report(s, MSG_NAME_NOT_FILE_NAME, header->text);
        }
    }
    if (mdl_find_procedure(s.program.model, name) != nullptr) {
        report(s, MSG_PROCEDURE_REDECLARED, name.c_str());
        s.state = DECL_REFUSED;
        return;
    }

    s.procedure = mdl_new_procedure(s.program, name, s.file_name, s.reader->line());
    if (s.procedure == nullptr) {
        s.state = DECL_REFUSED;
        return;
    }
    // The header's line is counted in the file that holds it, which is an
    // included file when the header comes from one.
    take_position(s);
    s.procedure->header_file = s.position_file;
    if (s.file->first_procedure == nullptr)
        s.file->first_procedure = s.procedure;
    s.local_count = 0;
    s.local_names.clear();
    read_parameters(s, header);
}

// The LOCAL and GLOBAL lines after the header. True when a line with some
// other statement ends them (that line is in the buffer, tokenized); false
// at the end of the input.
bool read_declarations(FileScan& s) {
    while (read_line(s)) {
        tokenize(s);
        for (const Token* t = first_token(s); t != nullptr; t = t->next) {
            if (t->kind == TOK_SEPARATOR)
                continue;
            if (t->kind == KW_LOCAL || t->kind == KW_GLOBAL) {
                declare_list(s, t);
                continue;
            }
            return true;
        }
    }
    return false;
}

// PROC style: the lines up to ENDP, beginning with the line in the buffer,
// whose tokens are already in the token line. LOADM adds modules on the way;
// a PROC before ENDP is reported and passed over. True at ENDP (state
// looking), false at the end of the input.
bool skip_to_endp(FileScan& s) {
    for (;;) {
        for (const Token* t = first_token(s); t != nullptr; t = t->next) {
            if (t->kind == KW_LOADM && s.program.settings.input_format == INPUT_MODULE) {
                decl_loadm(s.program, t);
            } else if (t->kind == KW_PROC) {
                report(s, MSG_PROC_ENDP_MISMATCH);
            } else if (t->kind == KW_ENDP) {
                s.state = DECL_LOOKING;
                return true;
            }
        }
        if (!read_line(s))
            return false;
        tokenize(s);
    }
}

}  // namespace

void decl_run(Program& program) {
    program.keywords.declaration_pass_active = true;
    // The link is read after the entry is scanned: modules that LOADM
    // appends are reached in the same walk.
    for (SourceFile* entry = program.sources.first; entry != nullptr; entry = entry->next) {
        if (inp_is_source(entry))
            decl_scan_file(program, entry);
    }
    program.keywords.declaration_pass_active = false;
}

// Traps: a one-procedure file ends after its declarations, whatever
// follows; a refused header still drops the rest of its line and reads the
// next one before the file style decides; after the end of the input the
// preprocessor must not be read again.
void decl_scan_file(Program& program, SourceFile* file) {
    FileScan s(program);
    s.file = file;
    SourceReader reader(program);
    if (!reader.record(file)) {
        reader.finish();
        return;
    }
    ReadingScope reading(program, reader);
    s.reader = &reader;
    // Taken once the path is upper-cased by opening, so that the file name
    // of the procedures is the one that the messages show.
    const std::string_view base = name_part(file->path).substr(0, FILE_NAME_MAX);
    s.file_name = mdl_intern_name(program, base, reader.main_host_path());
    reader.know_name(s.file_name);
    s.expected_name = std::string(base.substr(0, base.find('.'))) + ':';

    while (read_line(s)) {
        tokenize(s);
        const Token* first = first_token(s);
        if (first == nullptr)
            continue;
        if (first->kind == KW_APP) {
            s.in_app = true;
            continue;
        }
        if (s.in_app) {
            if (first->kind == KW_ENDA)
                s.in_app = false;
            continue;
        }

        begin_procedure(s, first);
        bool have_line;
        if (s.state == DECL_IN_PROC) {
            have_line = read_declarations(s);
        } else {
            have_line = read_line(s);
            if (have_line && s.proc_style)
                tokenize(s);
        }
        if (!s.proc_style || !have_line || !skip_to_endp(s))
            break;
    }

    if (s.proc_style && s.state == DECL_IN_PROC)
        report(s, MSG_NO_ENDP);
    reader.finish();
}

// The token's first child is the module's file name (the tokenizer keeps
// only the part behind any directory). Traps: only an extension of exactly
// ZOB after the first dot is replaced; the current directory is tried
// before the -d directories; a module that exists nowhere is passed over
// without a message.
void decl_loadm(Program& program, const Token* loadm) {
    const Token* argument = loadm->first_child;
    if (argument == nullptr || argument->kind != TOK_CONSTANT)
        return;
    std::string name(name_part(argument->text));
    txt_upper(name);
    if (name.empty())
        return;  // a number or "": no module is named

    const std::string default_extension = inp_source_extension(program.settings);
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        name += '.' + default_extension;
    } else if (plat_name_equal(std::string_view(name).substr(dot + 1), "ZOB")) {
        name.replace(dot + 1, std::string::npos, default_extension);
    }

    const std::string path = inp_find_file(program.host, name, name, program.settings.source_paths);
    if (path.empty() || program.sources.holds_path(path))
        return;
    inp_add_source(program, 0, std::string_view(name).substr(name.find('.') + 1), path, "");
}

}  // namespace zs
