// The report phase. The order count of each entry of `source_files` becomes
// the call count of its first procedure (entries without one keep the count
// they were made with: BIN files 30000, others the ODB threshold); every
// procedure that is not the first of its file gets an entry of its own for
// input 0. The list is then sorted, stably, by order count as a signed
// 16-bit number, greatest first, and each input file gets its popularity
// listing and ordered build file.
#include "reports/popularity.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "checks/call_walk.h"
#include "driver/diagnostics.h"
#include "driver/message_codes.h"
#include "driver/text.h"
#include "model/model.h"
#include "options/input_lists.h"
#include "options/settings.h"
#include "platform/host.h"
#include "reports/ordered_build.h"

namespace zs {

namespace {

// A listing's text is handed to the host in chunks of about this size.
constexpr std::size_t REPORT_FLUSH_SIZE = 256 * 1024;

// Sets the order counts from the call counts and gives each further
// procedure of a file its own entry at the front of `source_files`, in
// `procedure_list` order. Exhausted memory is error 200, fatal.
void add_order_entries() {
    std::unordered_set<const Procedure*> firsts;
    for (SourceFile* entry = source_files; entry != nullptr; entry = entry->next) {
        if (entry->first_procedure == nullptr)
            continue;
        entry->order_count = static_cast<std::uint16_t>(entry->first_procedure->call_count);
        firsts.insert(entry->first_procedure);
    }
    for (Procedure* procedure = procedure_list; procedure != nullptr; procedure = procedure->next) {
        if (firsts.count(procedure) != 0)
            continue;
        SourceFile* entry = inp_new_source();
        if (entry == nullptr) {
            diag_report(MSG_NO_MEMORY, nullptr);
            return;
        }
        entry->first_procedure = procedure;
        entry->list_index = 0;
        entry->order_count = static_cast<std::uint16_t>(procedure->call_count);
        entry->next = source_files;
        source_files = entry;
    }
}

// Greatest order count first, compared as signed 16-bit numbers; a stable
// sort keeps entries of equal counts in their order, as the pairwise
// exchange passes would.
void sort_by_order_count() {
    std::vector<SourceFile*> entries;
    for (SourceFile* entry = source_files; entry != nullptr; entry = entry->next) {
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const SourceFile* a, const SourceFile* b) {
        return static_cast<std::int16_t>(a->order_count) >
               static_cast<std::int16_t>(b->order_count);
    });
    SourceFile** link = &source_files;
    for (SourceFile* entry : entries) {
        *link = entry;
        link = &entry->next;
    }
    *link = nullptr;
}

}  // namespace

std::string rpt_input_name(std::size_t input_index) {
    std::string name = input_files[input_index];
    txt_upper(name);
    txt_default_extension(name, inp_input_extension(), PATH_MAX_CHARS);
    return name;
}

void rpt_reports() {
    if (!popularity_listing && output_bld_files.empty())
        return;
    add_order_entries();
    sort_by_order_count();
    for (std::size_t i = 0; i < input_files.size(); ++i) {
        const std::string input_name = rpt_input_name(i);
        if (popularity_listing)
            rpt_popularity(i, input_name);
        if (i < output_bld_files.size())
            rpt_ordered_bld(i, input_name);
    }
}

// Line 1 names the input, line 2 the moment, then the heading and one row
// per entry of this input that has a procedure, in the sorted order. A
// name longer than 10 characters is written whole and pushes its row on.
// Entries with a procedure have its call count as their order count.
void rpt_popularity(std::size_t input_index, const std::string& input_name) {
    const std::string file_name = std::string(report_base_names[input_index]) + ".POP";
    std::unique_ptr<OutputFile> file = host().open_write(file_name);
    if (file == nullptr) {
        diag_report(MSG_CANNOT_OPEN, nullptr, file_name.c_str());
        return;
    }
    const ReportStamp stamp = rpt_stamp();
    std::string text = "Popularity listing for routines given in input file '" + input_name +
                       "'\nProduced by ZELSCAN at " + stamp.time + " on " + stamp.date +
                       "\n\n  Routine:     Used:    File Name:\n\n";
    for (const SourceFile* entry = source_files; entry != nullptr; entry = entry->next) {
        const Procedure* procedure = entry->first_procedure;
        if (entry->list_index != input_index || procedure == nullptr)
            continue;
        char row[64];
        // The count printed is the call count itself: the order count holds
        // only its low 16 bits, which would misstate a count above 65535.
        std::snprintf(row, sizeof row, "  %-10s   %4lu     ", procedure->name,
                      static_cast<unsigned long>(procedure->call_count));
        text += row;
        if (procedure->file != nullptr)
            text += procedure->file->text;
        text += '\n';
        if (text.size() >= REPORT_FLUSH_SIZE) {
            file->write(text);
            text.clear();
        }
    }
    file->write(text);
    file->close();
}

ReportStamp rpt_stamp() {
    const DateTime now = host().now();
    char date[32];
    char time[16];
    std::snprintf(date, sizeof date, "%2.2d/%2.2d/%d", now.day, now.month, now.year);
    std::snprintf(time, sizeof time, "%2.2d:%2.2d", now.hour, now.minute);
    return {date, time};
}

}  // namespace zs
