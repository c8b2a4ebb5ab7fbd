// The report phase: ranks the entries of `source_files` by how often their
// procedures are called (most called first, ties kept in their order) and
// writes, per input file, the popularity listing BASE.POP (-p+) and the
// ordered build file (-b). Runs once, after the unused warnings; it leaves
// `source_files` sorted.
#pragma once

#include <cstddef>
#include <string>

namespace zs {

/// Date "DD/MM/YYYY" and time "HH:MM" of the moment a report is written.
struct ReportStamp {
    std::string date;
    std::string time;
};

/// The whole report phase, called once by the driver: nothing when neither
/// -p+ nor -b is given; otherwise sets the order counts, gives every further
/// procedure of a file an entry of its own (input 0), sorts `source_files`
/// and writes the listing and the build file of each input file.
void rpt_reports();

/// Writes BASE.POP for input file `input_index`, whose name with its default
/// extension is `input_name`; error 1 if it cannot be opened.
void rpt_popularity(std::size_t input_index, const std::string& input_name);

/// The local date and time from the host clock, formatted.
ReportStamp rpt_stamp();

/// The name of input file `input_index` in upper case with the default
/// extension of the input format (OLL, BLD, or ZEL/PPO for a module).
std::string rpt_input_name(std::size_t input_index);

}  // namespace zs
