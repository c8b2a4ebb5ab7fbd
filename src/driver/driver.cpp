// The driver owns the run: it prints the banner, reads the flags of ZS and
// then (only after a clean ZS pass) of the command line, shows the help
// when asked or when no input file was given, and calls the phases in a
// fixed order, stopping after any phase that counted an error. Warnings
// never stop the run; a fatal message stops it wherever it occurs.
#include "driver/driver.h"

#include <cstdio>
#include <string>

#include "checks/body_pass.h"
#include "checks/call_walk.h"
#include "checks/unused.h"
#include "driver/clash_check.h"
#include "driver/diagnostics.h"
#include "driver/message_codes.h"
#include "model/declarations.h"
#include "model/extensions.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/tokenizer.h"
#include "options/flag_parser.h"
#include "options/input_lists.h"
#include "options/settings.h"
#include "platform/host.h"
#include "reports/calling_structure.h"
#include "reports/popularity.h"

namespace zs {

namespace {

const char* plural(std::uint32_t count) {
    return count == 1 ? "" : "s";
}

void print(const std::string& text) {
    host().write_out(text);
}

std::string printf_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string printf_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

// The 0x15 byte marks the default settings; the console shows it as a
// section sign.
constexpr const char* HELP_LINES[] = {
    "  Syntax is:   ZS infile [infile1] [flags]                \x15 = Default Setting\n",
    "infile   Input file                      -o+      Produce calling structure",
    "infile1  Optional second input file      -o-    \x15 No calling structure",
    "? or -?  Produce this help list          -p+      Produce popularity list",
    "-bout    Produce ordered .BLD files      -p-    \x15 Produce no popularity list",
    "-cnn     Set no of columns for printer   -rname   Set a starting procedure",
    "-dpath   Set path for ZEL files          -spath   Set path for lang. exts.",
    "-Dname   Define manifest constant        -t?    \x15 Work out target machine",
    "-fzel  \x15 Use ZEL source files            -tnj     Target is Handrel NJ/NJX",
    "-fppo    Use PPO source files            -tdk     Target is a KORO Machine",
    "-g+      Rigorous global checks ON       -tdkg    Target is a KORO with ZEL/g",
    "-g-    \x15 Rigorous global checks OFF      -tdkw    Target is a KORO with ZEL/w",
    "-ibld    BLD format input files          -tdkwa   Target is a KORO with ZEL/wa",
    "-ioll  \x15 OLL format input files          -tqv     Target is Handrel QV/JW",
    "-idk     Find filenames from KORO module -Tnn     Set threshold for ODB files",
    "-Ipath   Set include path                -Uname   Undefine a constant",
    "-lname   Include lang. extension         -w+    \x15 Switch warnings ON",
    "                                         -w-      Switch warnings OFF",
};

// The four settings checks are all made before the run stops, so one run
// can report every one of them.
void validate_settings() {
    if (start_procedures.empty())
        diag_report(MSG_NO_START, nullptr);
    if (!output_bld_files.empty() && output_bld_files.size() != input_files.size())
        diag_report(MSG_OUTPUT_COUNT, nullptr);
    if (odb_threshold <= 0)
        diag_report(MSG_BAD_ODB_THRESHOLD, nullptr, static_cast<int>(odb_threshold));
    if (print_columns <= 0)
        diag_report(MSG_BAD_COLUMNS, nullptr, static_cast<int>(print_columns));
}

}  // namespace

void drv_stop_if_errors() {
    if (error_count == 0)
        return;
    print(printf_string("\n   Unable to continue - %u error%s and %u warning%s occurred.\n\n",
                        error_count, plural(error_count), warning_count, plural(warning_count)));
    plat_exit(2);
}

void drv_print_help() {
    std::string text;
    for (const char* line : HELP_LINES) {
        text += line;
        text += '\n';
    }
    text += '\n';
    print(text);
    plat_exit(2);
}

void drv_main(int argc, const char* const* argv) {
    print(printf_string("\nZELSCAN - %-33s %s\n\n", VERSION_TEXT, COPYRIGHT_TEXT));

    int status = cmd_parse_env("ZS", "-", switch_flags, text_flags, diag_callback);
    if (status == CMD_OK)
        status = cmd_parse_args(argc, argv, "-", switch_flags, text_flags, diag_callback);
    if (status == CMD_HELP || (status == CMD_OK && input_files.empty()))
        drv_print_help();

    mdl_create_name_arena();
    inp_read_lists();
    drv_stop_if_errors();

    lex_load_all();
    validate_settings();
    drv_stop_if_errors();

    kw_adjust_for_target();
    decl_run();
    drv_check_global_clashes();
    drv_stop_if_errors();

    chk_body_pass();
    drv_stop_if_errors();

    chk_walk_all();
    drv_stop_if_errors();

    chk_unused_warnings();
    rpt_reports();
    drv_stop_if_errors();

    if (target_machine == TARGET_WORK_OUT)
        drv_print_compatibility();

    if (warning_count == 0)
        print("\n   ZELSCAN completed successfully.\n\n");
    else
        print(printf_string("\n   ZELSCAN completed successfully - %u warning%s occurred.\n\n",
                            warning_count, plural(warning_count)));
    plat_exit(0);
}

void drv_reset_for_tests() {
    lex_reset();
    calling_structure_reset();
    chk_walk_reset();
    chk_body_reset();
    decl_reset();
    inp_reset();
    // A run stopped before the body pass still holds the last line's tokens.
    tok_release();
    mdl_reset();
    kw_reset();
    settings_reset();
    diag_reset();
}

}  // namespace zs
