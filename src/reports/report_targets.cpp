// The report targets against the files read. The host names each file it
// would replace and tells every file by an identity of its own, so a target
// is caught however the two paths are spelt.
#include "reports/report_targets.h"

#include <unordered_set>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/host.h"
#include "reports/calling_structure.h"
#include "reports/ordered_build.h"

namespace zs {

std::vector<std::string> rpt_report_targets(const Program& program,
                                            const ReportBaseNames& base_names,
                                            const OtherTargets& others) {
    const Settings& settings = program.settings;
    std::vector<std::string> targets;
    if (settings.calling_structure != 0)
        for (int page = 0; page < LISTING_MAX_PAGES; ++page)
            targets.push_back(rpt_page_name(base_names[0], page));
    for (const std::string* other : {&others.graph, &others.xref})
        if (!other->empty())
            targets.push_back(*other);
    const bool reports = settings.popularity_listing != 0 || !settings.output_bld_files.empty();
    for (std::size_t i = 0; reports && i < settings.input_files.size() && i < base_names.size();
         ++i) {
        if (settings.popularity_listing != 0)
            targets.push_back(base_names[i] + ".POP");
        if (i < settings.output_bld_files.size())
            targets.push_back(rpt_bld_name(settings, i));
    }
    if (!others.findings.empty())
        targets.push_back(others.findings);
    return targets;
}

// The identities the targets would replace are taken first: of the files
// read (many thousands in a large program) only those are then kept.
std::vector<std::string> rpt_targets_read(Program& program,
                                          const std::vector<std::string>& targets) {
    std::vector<std::string> found;
    if (targets.empty())
        return found;
    Host& host = program.host;
    std::vector<std::vector<std::string>> replaced_by(targets.size());
    std::unordered_set<std::string> replaced;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (const std::string& file : host.write_targets(targets[i])) {
            std::string identity = host.file_identity(file);
            if (!identity.empty())
                replaced.insert(identity);
            replaced_by[i].push_back(std::move(identity));
        }
    }
    std::unordered_set<std::string> read;
    for (const std::string& path : program.read_paths) {
        if (replaced.empty())
            break;
        std::string identity = host.file_identity(path);
        if (!identity.empty() && replaced.count(identity) != 0)
            read.insert(std::move(identity));
    }
    std::unordered_set<std::string> listed;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (const std::string& identity : replaced_by[i]) {
            if (read.count(identity) == 0)
                continue;
            if (listed.insert(targets[i]).second)
                found.push_back(targets[i]);
            break;
        }
    }
    return found;
}

bool rpt_check_targets(Program& program, const ReportBaseNames& base_names,
                       const OtherTargets& others) {
    const std::vector<std::string> found =
        rpt_targets_read(program, rpt_report_targets(program, base_names, others));
    for (const std::string& target : found)
        program.diag.report(MSG_OUTPUT_IS_INPUT, Position{}, target.c_str());
    return found.empty();
}

}  // namespace zs
