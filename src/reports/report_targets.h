// The files the reports of a run will write or delete, checked against the
// files the run has read before any of them is touched. A report named like
// an input (`-bPROG` beside the list PROG.BLD, `-bMAIN.ZEL`, a list called
// PROG.POP or PROG.P07) would replace or delete the user's own file; such a
// run is refused with error 45 for each, and nothing is written or deleted.
// The files of the long options (the findings file, the call graph and the
// cross-reference data) are checked with them.
#pragma once

#include <string>
#include <vector>

#include "reports/popularity.h"

namespace zs {

class Program;

/// The files a run writes beside its reports, each empty when not asked for.
struct OtherTargets {
    std::string graph;     // written after the walk
    std::string xref;      // written after the walk
    std::string findings;  // written last, at the end of the run
};

/// Every file name the reports of this run will write or delete, in the
/// order they are touched: the 16 page files of the listing (-o+, all
/// deleted first), the graph and the cross-reference file, then for each
/// input its .POP (-p+) and its -b file, and last the findings file.
std::vector<std::string> rpt_report_targets(const Program& program,
                                            const ReportBaseNames& base_names,
                                            const OtherTargets& others = {});

/// The targets (each once, in their order) that would replace or delete a
/// file the run has read (the same file however it is named: the host
/// compares what it would replace, a file of the name in another case
/// included, with every file opened for reading).
std::vector<std::string> rpt_targets_read(Program& program,
                                          const std::vector<std::string>& targets);

/// Reports error 45 for each target that would replace or delete a file
/// the run has read (see `rpt_targets_read`). True if there is none.
bool rpt_check_targets(Program& program, const ReportBaseNames& base_names,
                       const OtherTargets& others = {});

}  // namespace zs
