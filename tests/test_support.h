// Shared set-up of the unit tests. A test makes its own in-memory host and
// the run state it needs on it, and throws both away: there is nothing to
// reset between tests.
//
//  - `FindingCollector` (finding_collector.h): a sink that keeps every
//    finding, and their console lines, for comparison;
//  - `ProgramState`: the checking phases' state over a host (settings,
//    diagnostics printing to its console, the program), as a run has it
//    after the flags are read; `ProgramTest` gives one on a fake host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console_printer.h"
#include "base/diagnostics.h"
#include "finding_collector.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/fake_host.h"

namespace zs {

/// The state of the checking phases over a host, as a run has it after its
/// flags are read; findings are printed on the host's console.
struct ProgramState {
    explicit ProgramState(Host& host) : console(host), program(host, diag, settings) {}
    Settings settings;
    ConsolePrinter console;
    Diagnostics diag{settings.warnings_enabled, &console};
    Program program;
};

/// A `ProgramState` on a fake host of the test's own. A test that needs
/// more than one run makes further `ProgramState`s over `fake`.
class ProgramTest : public ::testing::Test {
  protected:
    FakeHost fake;
    ProgramState state{fake};
    Settings& settings = state.settings;
    ConsolePrinter& console = state.console;
    Diagnostics& diag = state.diag;
    Program& program = state.program;
};

}  // namespace zs
