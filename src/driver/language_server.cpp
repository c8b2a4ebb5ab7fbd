// The checks and the standard streams of the language server (see
// language_server.h).
#include "driver/language_server.h"

#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/long_options.h"
#include "driver/session.h"
#include "lsp/server.h"
#include "platform/host.h"
#include "reports/xref.h"

namespace zs {

namespace {

class FindingList : public FindingSink {
  public:
    void finding(const Finding& f) override { findings.push_back(f); }
    std::vector<Finding> findings;
};

}  // namespace

// The findings go to the server instead of the console; the data is
// completed where the run stopped before its walk. Which declarations
// reach each use is the server's to work out when it needs it.
CheckOutcome drv_check(Host& host, const CheckRequest& request) {
    CheckOutcome outcome;
    FindingList sink;
    XrefCollector collector(host.current_folder(), false);
    RunExtras extras;
    extras.default_starts = request.default_starts;
    extras.collector = &collector;
    std::vector<const char*> argv = {"zelscan"};
    for (const std::string& word : request.args)
        argv.push_back(word.c_str());
    {
        Session session(host);
        session.diag.set_sink(&sink);
        outcome.status = drv_run(session, static_cast<int>(argv.size()), argv.data(), &extras);
        outcome.walked = collector.walked();
        if (!outcome.walked)
            collector.take_walk(session.program.model);
        const std::string& input = session.program.sources.input_names[0];
        if (!input.empty())
            if (std::unique_ptr<InputFile> list = host.open_read(input))
                outcome.list_host_path = list->host_path();
    }
    outcome.took_default_starts = extras.took_default_starts;
    outcome.findings = std::move(sink.findings);
    outcome.xref = collector.take_data();
    return outcome;
}

int drv_serve(Session& session, const LongOptions& options) {
    Host& host = session.host;
    std::unique_ptr<OutputFile> log;
    if (!options.log_file.empty()) {
        log = host.open_append(options.log_file);
        if (log == nullptr) {
            host.write_err("zelscan: Could not open file '" + options.log_file + "'\n");
            host.flush_console();
            return 2;
        }
    }
    host.use_console_for_protocol();
    HostChannel channel(host);
    ServerOptions server;
    server.checker = drv_check;
    server.folder_host = [&host](const std::string& folder) { return host.open_folder(folder); };
    server.log_file = log.get();
    server.write_err = [&host](std::string_view text) {
        host.write_err(text);
        host.flush_console();
    };
    const int status = lsp_serve(channel, server);
    if (log != nullptr)
        log->close();
    return status;
}

}  // namespace zs
