// The ordered build file of one input list: its header line (or the input's
// base name), a comment pair naming the input and the moment, then one BLD
// line per entry of that input in the sorted order of `source_files`.
#include "reports/ordered_build.h"

#include <string>
#include <string_view>

#include "checks/call_walk.h"
#include "driver/diagnostics.h"
#include "driver/message_codes.h"
#include "driver/text.h"
#include "options/input_lists.h"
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

void rpt_ordered_bld(std::size_t input_index, const std::string& input_name) {
    std::string file_name = output_bld_files[input_index];
    txt_upper(file_name);
    txt_default_extension(file_name, "BLD", BLD_NAME_LIMIT);
    std::unique_ptr<OutputFile> file = host().open_write(file_name);
    if (file == nullptr) {
        diag_report(MSG_CANNOT_OPEN, nullptr, file_name.c_str());
        return;
    }
    const std::string header = list_headers[input_index];
    std::string text = header.empty() ? std::string(report_base_names[input_index]) : header;
    const ReportStamp stamp = rpt_stamp();
    text += "\n\n! Routines ordered from input file '" + input_name +
            "'\n! Produced by ZELSCAN at " + stamp.time + " on " + stamp.date + "\n\n";
    for (SourceFile* entry = source_files; entry != nullptr; entry = entry->next) {
        if (entry->list_index != input_index)
            continue;
        append_entry(text, *entry);
        if (text.size() >= BLD_FLUSH_SIZE) {
            file->write(text);
            text.clear();
        }
    }
    file->write(text);
    file->close();
}

}  // namespace zs
