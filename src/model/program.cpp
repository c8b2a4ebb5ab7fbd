// The checking phases' shared state.
#include "model/program.h"

#include <algorithm>

#include "base/message_codes.h"

namespace zs {

namespace {
// Every code a run can give may be named in a zelscan comment.
constexpr const MessageEntry* RUN_CODE_TABLES[] = {main_messages, cmd_messages, pp_messages};
}  // namespace

Program::Program(Host& h, Diagnostics& d, Settings& s)
    : host(h), diag(d), settings(s), model(h), sources(h), recordings(h) {
    diag.suppressions().set_code_tables(RUN_CODE_TABLES);
}

PpOptions Program::pp_options() const {
    PpOptions options;
    options.defines = settings.define_names;
    options.undefines = settings.undefine_names;
    options.include_paths = settings.include_paths;
    return options;
}

PpOptions Program::source_options() {
    PpOptions options = pp_options();
    options.include_cache = &include_cache;
    return options;
}

void Program::no_memory() {
    diag.report(MSG_NO_MEMORY, here());
    throw FatalError{};  // not reached: error 200 is fatal, and the report throws
}

void Program::message(int code, int severity, const Position& at, std::string_view text) {
    diag.message(code, severity, at, text);
}

void Program::zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                              std::int32_t first_line) {
    diag.zelscan_comment(at, text, scope, first_line);
}

void Program::next_statement(const Position& at, std::int32_t first_line) {
    diag.suppressions().next_statement(at, first_line);
}

// The directive as written, NUL bytes read in it included.
void Program::unknown_directive(const Position& at, std::string_view text) {
    FormattedMessage m =
        diag_format(main_messages, MSG_UNKNOWN_DIRECTIVE, std::string(text).c_str());
    std::replace(m.text.begin(), m.text.end(), PP_NUL, '\0');
    diag.message(MSG_UNKNOWN_DIRECTIVE, m.severity, at, m.text);
}

void Program::file_opened(const InputFile& file) {
    read_paths.insert(file.host_path());
}

}  // namespace zs
