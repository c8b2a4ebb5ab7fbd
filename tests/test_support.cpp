#include "test_support.h"

namespace zs {

std::vector<std::string> FindingCollector::lines() const {
    std::vector<std::string> out;
    for (const Finding& f : findings)
        out.push_back(diag_console_line(f));
    return out;
}

}  // namespace zs
