// The report phase: ranks the entries of `source_files` by how often their
// procedures are called (most called first, ties kept in their order) and
// writes, per input file, the popularity listing BASE.POP (-p+) and the
// ordered build file (-b). Runs once, after the unused warnings; it leaves
// `source_files` sorted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zs {

class Host;
struct DateTime;
class Program;
struct Settings;

/// For each input file (at most 2): the name part of its path, cut at its
/// first '.', in upper case. The report files are named after it.
using ReportBaseNames = std::array<std::string, 2>;

/// The base names of the settings' input files.
ReportBaseNames rpt_base_names(const Settings& settings);

/// Date "DD/MM/YYYY" and time "HH:MM" of the moment a report is written.
struct ReportStamp {
    std::string date;
    std::string time;
};

/// The whole report phase, called once by the driver: nothing when neither
/// -p+ nor -b is given; otherwise sets the order counts, gives every further
/// procedure of a file an entry of its own (input 0), sorts the source list
/// and writes the listing and the build file of each input file.
void rpt_reports(Program& program, const ReportBaseNames& base_names);

/// Writes BASE.POP for input file `input_index`, whose name with its default
/// extension is `input_name`; error 1 if it cannot be opened, 46 if it
/// cannot be written.
void rpt_popularity(Program& program, const ReportBaseNames& base_names, std::size_t input_index,
                    const std::string& input_name);

/// The local date and time from the host clock, formatted; when the
/// environment sets SOURCE_DATE_EPOCH (seconds since 1970, UTC) to a
/// number, that time in UTC instead, so that reports can be reproduced.
ReportStamp rpt_stamp(Host& host);

/// The UTC date and time of `seconds` since 1970-01-01 00:00.
DateTime rpt_utc_time(std::int64_t seconds);

}  // namespace zs
