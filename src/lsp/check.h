// One check of a program as the server asks for it and as it comes back.
// The server knows nothing of the phases: whoever starts it hands it a
// `Checker`, a function that runs `zelscan ARGS` in process on a fresh
// session over the host it is given (the editor's texts over the files of
// the program's folder), with starting procedures of the server's own for a
// program whose flags name none, and gives back the findings and the
// cross-reference data.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "reports/xref.h"

namespace zs {

class Host;

/// What to check.
struct CheckRequest {
    /// The command line without the program's name.
    std::vector<std::string> args;
    /// The starting procedures where the flags name none.
    std::vector<std::string> default_starts;
};

/// What a check found.
struct CheckOutcome {
    int status = 0;
    std::vector<Finding> findings;
    /// The cross-reference data as far as the run went, the reached flags
    /// and call counts also where the walk was not reached; which
    /// declarations reach each use is left to work out (`xref_reaching`).
    XrefData xref;
    /// The walk was reached (reached flags are known).
    bool walked = false;
    /// The flags named no starting procedure: `default_starts` were taken.
    bool took_default_starts = false;
    /// The host path of the first input file as it was opened (an OLL or
    /// BLD list, a module); empty when none was opened.
    std::string list_host_path;
};

/// Runs one check over `host`.
using Checker = std::function<CheckOutcome(Host& host, const CheckRequest& request)>;

}  // namespace zs
