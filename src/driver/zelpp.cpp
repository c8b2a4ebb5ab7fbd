// zelpp's flags and its reading loop (see zelpp.h).
#include "driver/zelpp.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/version.h"
#include "driver/driver.h"
#include "driver/session.h"
#include "options/flag_parser.h"
#include "options/settings.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs {

namespace {

const char* const USAGE =
    "usage: zelpp FILE [-Dname[=value]] [-Uname] [-Ipath] [-n]\n"
    "  -Dname[=value]  define a macro (up to 16)\n"
    "  -Uname          undefine a macro after all -D flags (up to 16)\n"
    "  -Ipath          search path for #include files (up to 16)\n"
    "  -n              prefix each line with its file name and line number\n";

int read_file(Session& session, const char* const* argv, int argc);

}  // namespace

int drv_zelpp(Session& session, int argc, const char* const* argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        session.host.write_out(std::string("zelpp ") + ZS_VERSION + "\n" + ZS_LICENCE_LINE + "\n");
        return 0;
    }
    session.console.set_stream(ConsolePrinter::Stream::Err);
    int status = 2;
    try {
        status = read_file(session, argv, argc);
    } catch (const FatalError&) {
        status = 2;
    } catch (const std::bad_alloc&) {
        drv_report_no_memory(session);
        status = 2;
    }
    return drv_finish(session, status, "zelpp");
}

namespace {

int read_file(Session& session, const char* const* argv, int argc) {
    Settings& settings = session.settings;
    std::int16_t number_lines = 0;
    std::string file_name;
    const std::array<FlagSpec, 4> switches{{
        {FLAG_HELP, "?", nullptr, 0, 0},
        {FLAG_HELP, "-?", nullptr, 0, 0},
        {FLAG_SET, "-n", &number_lines, 1, 0},
        {FLAG_END, nullptr, nullptr, 0, 0},
    }};
    // The same lists and widths as zelscan's -D, -U and -I.
    const std::array<TextFlagSpec, 5> texts{{
        {TEXT_ONCE, "", &file_name, nullptr, 128},
        {16, "-D", nullptr, &settings.define_names, 32},
        {16, "-U", nullptr, &settings.undefine_names, 32},
        {16, "-I", nullptr, &settings.include_paths, 32},
        {0, nullptr, nullptr, nullptr, 0},
    }};
    const int status = cmd_parse_args(argc, argv, "-", switches.data(), texts.data(), session.diag);
    if (status == CMD_HELP || (status == CMD_OK && file_name.empty())) {
        session.host.write_err(USAGE);
        return 2;
    }
    if (session.diag.error_count != 0)
        return 2;

    // The preprocessor splits paths the DOS way; a name typed with the host's
    // '/' separators is taken as the same path with '\', so that its folder
    // is searched for includes and messages show the file's own name.
    std::replace(file_name.begin(), file_name.end(), '/', '\\');
    Program& program = session.program;
    PpReader reader;
    if (reader.open(session.host, file_name, program.pp_options(), program) == PP_OK) {
        char line[PP_LINE_SIZE];
        std::string out;
        std::string dir;
        std::string name;
        std::int32_t number = 0;
        while (reader.read_source_line(line, PP_KEEP_CASE) == PP_OK) {
            out.clear();
            if (number_lines != 0) {
                pp_current_position(reader.get(), dir, name, number);
                out += name + " " + std::to_string(number) + ": ";
            }
            // The line as read, a NUL byte of it as a NUL again.
            const std::size_t start = out.size();
            out += line;
            std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), PP_NUL, '\0');
            out += '\n';
            session.host.write_out(out);
        }
        reader.close();
    }
    return session.diag.error_count != 0 ? 2 : 0;
}

}  // namespace
}  // namespace zs
