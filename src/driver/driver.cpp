// The driver owns the run: it prints the banner, reads the flags of ZS and
// then (only after a clean ZS pass) of the command line, shows the help
// when asked or when no input file was given, and calls the phases in a
// fixed order, stopping after any phase that counted an error. Warnings
// never stop the run; a fatal message stops it wherever it occurs: the
// diagnostics throw, and the run unwinds to `drv_run`, releasing what the
// phase held on the way. An exhausted heap of the standard library unwinds
// the same way (std::bad_alloc) and ends as error 200. Before any report
// file is opened or old page deleted, the report targets are checked
// against the files the run read.
#include "driver/driver.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "checks/body_pass.h"
#include "checks/call_walk.h"
#include "checks/clash_check.h"
#include "checks/unused.h"
#include "driver/language_server.h"
#include "driver/long_options.h"
#include "driver/run_outputs.h"
#include "driver/session.h"
#include "model/declarations.h"
#include "model/extensions.h"
#include "model/input_lists.h"
#include "model/keywords.h"
#include "model/model.h"
#include "options/flag_parser.h"
#include "options/settings.h"
#include "platform/host.h"
#include "reports/calling_structure.h"
#include "reports/popularity.h"
#include "reports/report_targets.h"

namespace zs {

namespace {

// Ends the run with a status once its last words are printed.
struct StopRun {
    int status;
};

const char* plural(std::uint32_t count) {
    return count == 1 ? "" : "s";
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
void validate_settings(Session& session) {
    const Settings& s = session.settings;
    Diagnostics& diag = session.diag;
    if (s.start_procedures.empty())
        diag.report(MSG_NO_START, Position{});
    if (!s.output_bld_files.empty() && s.output_bld_files.size() != s.input_files.size())
        diag.report(MSG_OUTPUT_COUNT, Position{});
    if (s.odb_threshold <= 0)
        diag.report(MSG_BAD_ODB_THRESHOLD, Position{}, static_cast<int>(s.odb_threshold));
    if (s.print_columns <= 0)
        diag.report(MSG_BAD_COLUMNS, Position{}, static_cast<int>(s.print_columns));
}

// The failure summary, and the end of the run, once any error is counted.
// A console that has failed ends the run first: nothing more can reach the
// user, and the run must not go on to write reports as if all were well.
void stop_if_errors(Session& session) {
    if (!session.host.flush_console())
        throw StopRun{2};
    const Diagnostics& diag = session.diag;
    if (diag.error_count == 0)
        return;
    session.console.write(printf_string(
        "\n   Unable to continue - %u error%s and %u warning%s occurred.\n\n", diag.error_count,
        plural(diag.error_count), diag.warning_count, plural(diag.warning_count)));
    throw StopRun{2};
}

// `?` and `-?` end with status 2; `--help` adds the long options and ends
// with status 0.
[[noreturn]] void print_help(Session& session, bool long_options = false) {
    std::string text;
    for (const char* line : HELP_LINES) {
        text += line;
        text += '\n';
    }
    text += '\n';
    if (long_options)
        text += LONG_OPTIONS_HELP;
    session.console.write(text);
    throw StopRun{long_options ? 0 : 2};
}

// The walk with the calling structure: the page files are named after the
// first input, and written out at the end of the walk even when an error
// switched the listing off on the way.
void walk(Session& session, const ReportBaseNames& base_names) {
    const bool listing = session.settings.calling_structure != 0;
    if (listing)
        session.listing.reset(base_names[0]);
    chk_walk_all(session.program, &session.listing);
    if (listing)
        session.listing.close();
}

void run_phases(Session& session, int argc, const char* const* argv, const LongOptions& options,
                RunOutputs& outputs, RunExtras* extras) {
    Host& host = session.host;
    Program& program = session.program;
    session.console.write(printf_string("\nZELSCAN - %-33s %s\n\n", VERSION_TEXT, COPYRIGHT_TEXT));
    if (options.help)
        print_help(session, true);

    SettingsFlags flags(session.settings);
    int status =
        cmd_parse_env(host, "ZS", "-", flags.switches.data(), flags.texts.data(), session.diag);
    if (status == CMD_OK)
        status = cmd_parse_args(argc, argv, "-", flags.switches.data(), flags.texts.data(),
                                session.diag);
    if (status == CMD_HELP || (status == CMD_OK && session.settings.input_files.empty()))
        print_help(session);

    mdl_create_name_arena(program);
    inp_read_lists(program);
    if (extras != nullptr && session.settings.start_procedures.empty()) {
        session.settings.start_procedures = extras->default_starts;
        extras->took_default_starts = true;
    }
    stop_if_errors(session);

    lex_load_all(program);
    validate_settings(session);
    stop_if_errors(session);

    kw_adjust_for_target(program);
    decl_run(program);
    outputs.after_declarations();
    chk_global_clashes(program);
    stop_if_errors(session);

    chk_body_pass(program, outputs.observer());
    stop_if_errors(session);

    const ReportBaseNames base_names = rpt_base_names(session.settings);
    outputs.targets_checked(rpt_check_targets(program, base_names, outputs.targets()));
    stop_if_errors(session);

    walk(session, base_names);
    outputs.after_walk();
    stop_if_errors(session);

    chk_unused_warnings(program);
    rpt_reports(program, base_names);
    stop_if_errors(session);

    if (session.settings.target_machine == TARGET_WORK_OUT)
        drv_print_compatibility(session);

    const std::uint32_t warnings = session.diag.warning_count;
    if (warnings == 0)
        session.console.write("\n   ZELSCAN completed successfully.\n\n");
    else
        session.console.write(
            printf_string("\n   ZELSCAN completed successfully - %u warning%s occurred.\n\n",
                          warnings, plural(warnings)));
}

}  // namespace

// The long options are taken first: one that asks only for text (the
// version, the codes, an explanation) is answered without a run.
int drv_run(Session& session, int argc, const char* const* argv, RunExtras* extras) {
    int status = 0;
    try {
        std::vector<std::string> expanded;
        std::vector<const char*> line;
        std::string error = drv_expand_response_files(session.host, argc, argv, expanded, line);
        LongOptions options;
        std::vector<const char*> words;
        if (error.empty())
            error =
                drv_take_long_options(static_cast<int>(line.size()), line.data(), options, words);
        if (error.empty() && options.lsp)
            return drv_serve(session, options);
        if (error.empty()) {
            if (const std::optional<int> answered = drv_answer_text(session.host, options, error))
                return drv_finish(session, *answered, "zelscan");
        }
        RunOutputs outputs(session, options, extras != nullptr ? extras->collector : nullptr);
        if (error.empty())
            error = outputs.start();
        if (!error.empty()) {
            session.host.write_err("zelscan: " + error + "\n");
            return drv_finish(session, 2, "zelscan");
        }
        bool fatal = false;
        try {
            run_phases(session, static_cast<int>(words.size()), words.data(), options, outputs,
                       extras);
        } catch (const StopRun& stop) {
            status = stop.status;
        } catch (const FatalError&) {
            status = 2;
            fatal = true;
        } catch (const std::bad_alloc&) {
            drv_report_no_memory(session);
            status = 2;
            fatal = true;
        }
        status = outputs.finish(status, fatal);
    } catch (const std::bad_alloc&) {
        // Before the phases or while the outputs are written out.
        drv_report_no_memory(session);
        status = 2;
    }
    return drv_finish(session, status, "zelscan");
}

int drv_finish(Session& session, int status, const char* program) {
    if (session.host.flush_console())
        return status;
    try {
        session.host.write_err(program);
        session.host.write_err(": write error\n");
        session.host.flush_console();
    } catch (const std::bad_alloc&) {
        // Nothing more can be said; the status tells.
    }
    return 2;
}

void drv_report_no_memory(Session& session) {
    try {
        session.diag.report(MSG_NO_MEMORY, Position{});
    } catch (const FatalError&) {
    } catch (const std::bad_alloc&) {
        const MessageEntry* row = main_messages;
        while (row->code != 0 && row->code != MSG_NO_MEMORY)
            ++row;
        const bool out = session.console.stream() == ConsolePrinter::Stream::Out;
        try {
            for (const char* piece : {"Error: ", row->text != nullptr ? row->text : "", "\n\n"}) {
                if (out)
                    session.host.write_out(piece);
                else
                    session.host.write_err(piece);
            }
        } catch (const std::bad_alloc&) {
        }
    }
}

void drv_print_compatibility(Session& session) {
    std::string text = "\n   The ZEL in this code is compatible with the following machines:\n";
    bool any = false;
    for (const MachineEntry* row = machine_table; row->bit != 0; ++row) {
        if ((row->bit & static_cast<MachineMask>(session.settings.machine_mask)) == 0)
            continue;
        text += "      ";
        text += row->description;
        text += '\n';
        any = true;
    }
    if (!any)
        text += "      No compatible machine found\n";
    session.console.write(text);
}

}  // namespace zs
