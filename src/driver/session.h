// One run of the checker. A `Session` is made over the host it runs on and
// owns everything the run knows: the settings, the findings with their
// counters and the console printer, the program being checked (source
// files, model, keyword rules, tokens) and the calling-structure listing.
// `drv_run` takes one session through the phases; afterwards the session
// can be read (counters, model) and is thrown away. Nothing of a run lives
// outside its session, so runs may follow each other or go on side by side
// in one process, each on its own host.
#pragma once

#include "base/console_printer.h"
#include "base/diagnostics.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/host.h"
#include "reports/calling_structure.h"

namespace zs {

class Session {
  public:
    explicit Session(Host& host);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Host& host;
    Settings settings;
    /// Prints the findings (the diagnostics' sink unless another is set).
    ConsolePrinter console;
    Diagnostics diag;
    Program program;
    Listing listing;
};

}  // namespace zs
