// A sink for tests that keeps every finding it receives. Only the ground
// layer is needed, so tests of every layer may use it.
#pragma once

#include <string>
#include <vector>

#include "base/diagnostics.h"

namespace zs {

/// Keeps every finding it receives.
class FindingCollector : public FindingSink {
  public:
    void finding(const Finding& f) override { findings.push_back(f); }
    /// The findings as the console prints them, one string each.
    std::vector<std::string> lines() const;

    std::vector<Finding> findings;
};

}  // namespace zs
