// zelpp: runs one file through the preprocessor exactly as the checking
// passes read source files (with the letter case kept) and prints every
// line it delivers on standard output, so a user can see what the checker
// sees. Messages go through the same diagnostics, but to standard error,
// so standard output holds only the lines.
//
//     zelpp FILE [-Dname[=value]] [-Uname] [-Ipath] [-n]
//
// -n prefixes each line with its file name and line number as messages
// show them ("MAIN.ZEL 12: "). Exit status 0, or 2 after any error.
#include <algorithm>
#include <cstdint>
#include <string>

#include "driver/diagnostics.h"
#include "options/flag_parser.h"
#include "options/settings.h"
#include "platform/host.h"
#include "platform/posix_host.h"
#include "preproc/preprocessor.h"

namespace zs {
namespace {

std::int16_t number_lines = 0;
std::string file_name;

const FlagSpec zelpp_switches[] = {
    {FLAG_HELP, "?", nullptr, 0, 0},
    {FLAG_HELP, "-?", nullptr, 0, 0},
    {FLAG_SET, "-n", &number_lines, 1, 0},
    {FLAG_END, nullptr, nullptr, 0, 0},
};

// The same lists and widths as zelscan's -D, -U and -I.
const TextFlagSpec zelpp_texts[] = {
    {TEXT_ONCE, "", &file_name, nullptr, 128}, {16, "-D", nullptr, &define_names, 32},
    {16, "-U", nullptr, &undefine_names, 32},  {16, "-I", nullptr, &include_paths, 32},
    {0, nullptr, nullptr, nullptr, 0},
};

const char* const USAGE =
    "usage: zelpp FILE [-Dname[=value]] [-Uname] [-Ipath] [-n]\n"
    "  -Dname[=value]  define a macro (up to 16)\n"
    "  -Uname          undefine a macro after all -D flags (up to 16)\n"
    "  -Ipath          search path for #include files (up to 16)\n"
    "  -n              prefix each line with its file name and line number\n";

int zelpp_main(int argc, const char* const* argv) {
    diag_set_stream(DiagStream::Err);
    int status = cmd_parse_args(argc, argv, "-", zelpp_switches, zelpp_texts, diag_callback);
    if (status == CMD_HELP || (status == CMD_OK && file_name.empty())) {
        host().write_err(USAGE);
        return 2;
    }
    if (error_count != 0)
        return 2;

    Preprocessor* pp = nullptr;
    // The preprocessor splits paths the DOS way; a name typed with the host's
    // '/' separators is taken as the same path with '\', so that its folder
    // is searched for includes and messages show the file's own name.
    std::replace(file_name.begin(), file_name.end(), '/', '\\');
    if (pp_open(file_name, false, true, true, false, diag_callback, &pp) == PP_OK) {
        pp_apply_options(pp);
        char line[PP_LINE_SIZE];
        std::string out;
        std::string dir;
        std::string name;
        std::int32_t number = 0;
        while (pp_read_source_line(pp, line, PP_KEEP_CASE) == PP_OK) {
            out.clear();
            if (number_lines != 0) {
                pp_current_position(pp, dir, name, number);
                out += name + " " + std::to_string(number) + ": ";
            }
            out += line;
            out += '\n';
            host().write_out(out);
        }
        pp_close(pp);
    }
    return error_count != 0 ? 2 : 0;
}

}  // namespace
}  // namespace zs

int main(int argc, char** argv) {
    static zs::PosixHost real_host;
    zs::set_host(&real_host);
    zs::plat_exit(zs::zelpp_main(argc, argv));
}
