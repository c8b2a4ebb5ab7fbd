// The ordered build file of one input list: its header line (or the input's
// base name), a comment pair naming the input and the moment, then one BLD
// line per entry of that input in the sorted order of the source list.
#include "reports/ordered_build.h"

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/input_lists.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/host.h"
#include "reports/popularity.h"

namespace zs {

namespace {

// Longest output name with its default extension.
constexpr std::size_t BLD_NAME_LIMIT = 128;
constexpr std::size_t BLD_FLUSH_SIZE = 256 * 1024;

// An entry's BLD line: the path with its last '.' turned into a tab (and,
// for an entry with a procedure, the text after it into OB3), which is
// also stored back into the entry; then a tab and the alias up to its last
// ':' if there is an alias. A path without '.' is written unchanged.
void append_entry(std::string& text, SourceFile& entry) {
    std::string path = entry.path;
    if (const std::size_t dot = path.rfind('.'); dot != std::string::npos) {
        path[dot] = '\t';
        if (entry.first_procedure != nullptr)
            path.replace(dot + 1, std::string::npos, "OB3");
        entry.path = path;
    }
    text += path;
    std::string_view alias = entry.alias;
    if (!alias.empty()) {
        if (const std::size_t colon = alias.rfind(':'); colon != std::string_view::npos) {
            alias = alias.substr(0, colon);
        }
        text += '\t';
        text += alias;
    }
    text += '\n';
}

}  // namespace

std::string rpt_bld_name(const Settings& settings, std::size_t input_index) {
    std::string file_name = settings.output_bld_files[input_index];
    txt_upper(file_name);
    txt_default_extension(file_name, "BLD", BLD_NAME_LIMIT);
    return file_name;
}

void rpt_ordered_bld(Program& program, const ReportBaseNames& base_names, std::size_t input_index,
                     const std::string& input_name) {
    const std::string file_name = rpt_bld_name(program.settings, input_index);
    std::unique_ptr<OutputFile> file = program.host.open_write(file_name);
    if (file == nullptr) {
        program.diag.report(MSG_CANNOT_OPEN, Position{}, file_name.c_str());
        return;
    }
    const std::string header = program.sources.headers[input_index];
    std::string text = header.empty() ? base_names[input_index] : header;
    const ReportStamp stamp = rpt_stamp(program.host);
    text += "\n\n! Routines ordered from input file '" + input_name +
            "'\n! Produced by ZELSCAN at " + stamp.time + " on " + stamp.date + "\n\n";
    for (SourceFile* entry = program.sources.first; entry != nullptr; entry = entry->next) {
        if (entry->list_index != input_index)
            continue;
        append_entry(text, *entry);
        if (text.size() >= BLD_FLUSH_SIZE) {
            file->write(text);
            text.clear();
        }
    }
    // A failed write fails the close too.
    file->write(text);
    if (!file->close())
        program.diag.report(MSG_CANNOT_WRITE, Position{}, file_name.c_str());
}

}  // namespace zs
