// The checking phases' shared state.
#include "model/program.h"

#include <algorithm>

#include "base/message_codes.h"

namespace zs {

Program::Program(Host& h, Diagnostics& d, Settings& s)
    : host(h), diag(d), settings(s), model(h), sources(h), tokens(h) {}

PpOptions Program::pp_options() const {
    PpOptions options;
    options.defines = settings.define_names;
    options.undefines = settings.undefine_names;
    options.include_paths = settings.include_paths;
    return options;
}

void Program::no_memory() {
    diag.report(MSG_NO_MEMORY, here());
    throw FatalError{};  // not reached: error 200 is fatal, and the report throws
}

void Program::message(int code, int severity, const Position& at, std::string_view text) {
    diag.message(code, severity, at, text);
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
