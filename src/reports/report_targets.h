// The files the reports of a run will write or delete, checked against the
// files the run has read before any of them is touched. A report named like
// an input (`-bPROG` beside the list PROG.BLD, `-bMAIN.ZEL`, a list called
// PROG.POP or PROG.P07) would replace or delete the user's own file; such a
// run is refused with error 45 for each, and nothing is written or deleted.
#pragma once

#include <string>
#include <vector>

#include "reports/popularity.h"

namespace zs {

class Program;

/// Every file name the reports of this run will write or delete, in the
/// order they are touched: the 16 page files of the listing (-o+, all
/// deleted first), then for each input its .POP (-p+) and its -b file.
std::vector<std::string> rpt_report_targets(const Program& program,
                                            const ReportBaseNames& base_names);

/// Reports error 45 for each report target that would replace or delete a
/// file the run has read (the same file however it is named: the host
/// compares what it would replace, a file of the name in another case
/// included, with every file opened for reading). True if there is none.
bool rpt_check_targets(Program& program, const ReportBaseNames& base_names);

}  // namespace zs
