// The report phase. The order count of each entry of the source list becomes
// the call count of its first procedure (entries without one keep the count
// they were made with: BIN files 30000, others the ODB threshold); every
// procedure that is not the first of its file gets an entry of its own for
// input 0. The list is then sorted, stably, by order count as a signed
// 16-bit number, greatest first, and each input file gets its popularity
// listing and ordered build file.
#include "reports/popularity.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/input_lists.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/host.h"
#include "reports/ordered_build.h"

namespace zs {

namespace {

// A listing's text is handed to the host in chunks of about this size.
constexpr std::size_t REPORT_FLUSH_SIZE = 256 * 1024;

// Sets the order counts from the call counts and gives each further
// procedure of a file its own entry at the front of the source list, in
// procedure list order. Exhausted memory is error 200, fatal.
void add_order_entries(Program& program) {
    SourceList& sources = program.sources;
    std::unordered_set<const Procedure*> firsts;
    for (SourceFile* entry = sources.first; entry != nullptr; entry = entry->next) {
        if (entry->first_procedure == nullptr)
            continue;
        entry->order_count = static_cast<std::uint16_t>(entry->first_procedure->call_count);
        firsts.insert(entry->first_procedure);
    }
    for (Procedure* procedure = program.model.procedure_list; procedure != nullptr;
         procedure = procedure->next) {
        if (firsts.count(procedure) != 0)
            continue;
        SourceFile* entry = sources.new_entry();
        if (entry == nullptr) {
            program.diag.report(MSG_NO_MEMORY, Position{});
            return;
        }
        entry->first_procedure = procedure;
        entry->list_index = 0;
        entry->order_count = static_cast<std::uint16_t>(procedure->call_count);
        entry->next = sources.first;
        sources.first = entry;
    }
}

// Greatest order count first, compared as signed 16-bit numbers; a stable
// sort keeps entries of equal counts in their order, as the pairwise
// exchange passes would.
void sort_by_order_count(SourceList& sources) {
    std::vector<SourceFile*> entries;
    for (SourceFile* entry = sources.first; entry != nullptr; entry = entry->next) {
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const SourceFile* a, const SourceFile* b) {
        return static_cast<std::int16_t>(a->order_count) >
               static_cast<std::int16_t>(b->order_count);
    });
    SourceFile** link = &sources.first;
    for (SourceFile* entry : entries) {
        *link = entry;
        link = &entry->next;
    }
    *link = nullptr;
}

}  // namespace

ReportBaseNames rpt_base_names(const Settings& settings) {
    ReportBaseNames names;
    for (std::size_t i = 0; i < names.size() && i < settings.input_files.size(); ++i) {
        std::string path = settings.input_files[i];
        std::string directory;
        std::string name;
        txt_split_path(directory, name, path);
        const std::size_t dot = name.find('.');
        if (dot != std::string::npos)
            name.resize(dot);
        txt_upper(name);
        names[i] = name;
    }
    return names;
}

void rpt_reports(Program& program, const ReportBaseNames& base_names) {
    const Settings& settings = program.settings;
    if (!settings.popularity_listing && settings.output_bld_files.empty())
        return;
    add_order_entries(program);
    sort_by_order_count(program.sources);
    // Each input is named as it was read, in the input format in force
    // then (there are at most two).
    for (std::size_t i = 0; i < settings.input_files.size() && i < 2; ++i) {
        const std::string& input_name = program.sources.input_names[i];
        if (settings.popularity_listing)
            rpt_popularity(program, base_names, i, input_name);
        if (i < settings.output_bld_files.size())
            rpt_ordered_bld(program, base_names, i, input_name);
    }
}

// Line 1 names the input, line 2 the moment, then the heading and one row
// per entry of this input that has a procedure, in the sorted order. A
// name longer than 10 characters is written whole and pushes its row on.
// Entries with a procedure have its call count as their order count.
void rpt_popularity(Program& program, const ReportBaseNames& base_names, std::size_t input_index,
                    const std::string& input_name) {
    const std::string file_name = base_names[input_index] + ".POP";
    std::unique_ptr<OutputFile> file = program.host.open_write(file_name);
    if (file == nullptr) {
        program.diag.report(MSG_CANNOT_OPEN, Position{}, file_name.c_str());
        return;
    }
    const ReportStamp stamp = rpt_stamp(program.host);
    std::string text = "Popularity listing for routines given in input file '" + input_name +
                       "'\nProduced by ZELSCAN at " + stamp.time + " on " + stamp.date +
                       "\n\n  Routine:     Used:    File Name:\n\n";
    for (const SourceFile* entry = program.sources.first; entry != nullptr; entry = entry->next) {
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
    // A failed write fails the close too.
    file->write(text);
    if (!file->close())
        program.diag.report(MSG_CANNOT_WRITE, Position{}, file_name.c_str());
}

// Rule: SOURCE_DATE_EPOCH counts only as a whole non-negative decimal
// number; anything else leaves the clock in force.
ReportStamp rpt_stamp(Host& host) {
    DateTime now = host.now();
    if (const std::optional<std::string> epoch = host.get_env("SOURCE_DATE_EPOCH")) {
        std::int64_t seconds = 0;
        const char* end = epoch->data() + epoch->size();
        auto [rest, error] = std::from_chars(epoch->data(), end, seconds);
        if (!epoch->empty() && error == std::errc() && rest == end && seconds >= 0)
            now = rpt_utc_time(seconds);
    }
    char date[32];
    char time[16];
    std::snprintf(date, sizeof date, "%2.2d/%2.2d/%d", now.day, now.month, now.year);
    std::snprintf(time, sizeof time, "%2.2d:%2.2d", now.hour, now.minute);
    return {date, time};
}

DateTime rpt_utc_time(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds(seconds)};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{at - day};
    return {static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(static_cast<unsigned>(date.month())), static_cast<int>(date.year()),
            static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count())};
}

}  // namespace zs
