// Shared set-up of the unit tests: a test that runs program code on the
// in-memory host, with every program-wide state reset before and after it,
// so that tests run in any order in one process.
#pragma once

#include <gtest/gtest.h>

#include "platform/fake_host.h"

namespace zs {

/// Installs a `FakeHost` for the test's lifetime and resets the whole
/// program state (settings, counters, model, lists, passes, listing) in
/// `SetUp` and `TearDown`; a derived fixture calls both from its own.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    FakeHost fake;
    ScopedHost scope{&fake};
};

}  // namespace zs
