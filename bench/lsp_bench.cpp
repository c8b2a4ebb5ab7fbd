// Times the language server's check of a program of 1,000 procedures (the
// generator's files style, graph shape: 1,000 files, 37,000 lines), in
// process on the real disk, two ways:
//
//   check   what the server's checker does for one check: a fresh host of
//           the folder with the editor's text of MAIN.ZEL over it, the whole
//           run (drv_check), and the model the server keeps of it
//   edit    an edit of MAIN.ZEL sent to the server until its diagnostics
//           come back, with no pause before the check (the editor's pause
//           of 200 ms is not the check's)
//
// Each figure is the median of --runs runs, printed against the target of
// 50 ms, beside the plain run of the same program in process (no editor's
// text, no cross-reference data), timed in turn with the checks so that a
// busy spell of the machine falls on both. The program is written once into
// WORK by gen_program.
//
//   lsp_bench --gen GEN_PROGRAM --work WORK [--procs N] [--runs N]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "driver/language_server.h"
#include "driver/session.h"
#include "lsp/checked_program.h"
#include "lsp/json_rpc.h"
#include "lsp/navigation.h"
#include "lsp/protocol.h"
#include "lsp/server.h"
#include "platform/overlay_host.h"
#include "platform/posix_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
constexpr double TARGET_MS = 50.0;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double fastest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both directions of the conversation in memory; the bench waits for the
// diagnostics of one version.
class Channel : public zs::Channel {
  public:
    std::size_t read(char* buffer, std::size_t size) override {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !in_.empty() || closed_; });
        const std::size_t n = std::min(size, in_.size());
        in_.copy(buffer, n);
        in_.erase(0, n);
        return n;
    }
    bool write(std::string_view bytes) override {
        std::lock_guard<std::mutex> lock(mutex_);
        reader_.feed(bytes);
        zs::RpcFrame frame;
        while (reader_.next(frame)) {
            const Json m = Json::parse(frame.text);
            if (m.value("method", "") == "textDocument/publishDiagnostics" &&
                m["params"].contains("version"))
                version_ = m["params"]["version"];
        }
        changed_.notify_all();
        return true;
    }
    void send(const Json& m) {
        std::lock_guard<std::mutex> lock(mutex_);
        in_ += zs::rpc_frame(m.dump());
        changed_.notify_all();
    }
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    bool wait_version(long long version) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return version_ == version; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string in_;
    bool closed_ = false;
    zs::RpcReader reader_;
    long long version_ = -1;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: lsp_bench --gen GEN_PROGRAM --work WORK [--procs N] [--runs N]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string gen, work;
    int procs = 1000, runs = 21;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--gen")
            gen = argv[i + 1];
        else if (a == "--work")
            work = argv[i + 1];
        else if (a == "--procs")
            procs = std::atoi(argv[i + 1]);
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else
            usage();
    }
    if (gen.empty() || work.empty())
        usage();
    const std::string folder = work + "/files-graph-" + std::to_string(procs);
    if (read_file(folder + "/gen.txt").empty()) {
        const std::string command = "mkdir -p '" + folder + "' && '" + gen + "' -o '" + folder +
                                    "' --style files --shape graph --procs " +
                                    std::to_string(procs) + " >'" + folder + "/gen.txt'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "lsp_bench: gen_program failed\n");
            return 2;
        }
    }
    // The generator's command line, as the project's zelscan.args.
    std::string args_line;
    std::istringstream gen_out(read_file(folder + "/gen.txt"));
    for (std::string line; std::getline(gen_out, line);)
        if (line.rfind("command=zelscan ", 0) == 0)
            args_line = line.substr(16);
    std::vector<std::string> args;
    std::istringstream words(args_line);
    std::string args_file;
    for (std::string w; words >> w;) {
        args.push_back(w);
        args_file += w + "\n";
    }
    std::ofstream(folder + "/zelscan.args") << args_file;
    char* real = ::realpath(folder.c_str(), nullptr);
    const std::string root = real != nullptr ? real : folder;
    std::free(real);
    const std::string main_text = read_file(root + "/MAIN.ZEL");

    zs::PosixHost host;
    std::vector<double> checks, plain;
    std::size_t files = 0, findings = 0;
    std::vector<const char*> line = {"zelscan"};
    for (const std::string& a : args)
        line.push_back(a.c_str());
    for (int i = 0; i < runs; ++i) {
        {
            const Clock::time_point start = Clock::now();
            std::unique_ptr<zs::Host> disk = host.open_folder(root);
            zs::OverlayHost quiet(*disk);  // keeps the console off the terminal
            zs::Session session(quiet);
            zs::drv_run(session, static_cast<int>(line.size()), line.data());
            plain.push_back(ms_since(start));
        }
        const Clock::time_point start = Clock::now();
        std::unique_ptr<zs::Host> disk = host.open_folder(root);
        zs::OverlayHost overlay(*disk);
        overlay.put(root + "/MAIN.ZEL", main_text);
        zs::CheckOutcome outcome = zs::drv_check(overlay, {args, {}});
        zs::CheckedProgram program(root);
        for (const zs::OverlayHost::ReadFile& f : overlay.read_files())
            program.add_file(f.host_path, f.text);
        program.findings = std::move(outcome.findings);
        program.xref = std::move(outcome.xref);
        const zs::Navigator navigator(program);
        const std::map<std::string, std::string> uris;
        std::vector<const zs::Finding*> unplaced;
        zs::Renderer(zs::PositionEncoding::Utf16, uris).diagnostics(program, unplaced);
        checks.push_back(ms_since(start));
        files = program.files().size();
        findings = program.findings.size();
    }

    Channel channel;
    zs::ServerOptions options;
    options.checker = zs::drv_check;
    options.folder_host = [&host](const std::string& f) { return host.open_folder(f); };
    options.debounce = std::chrono::milliseconds(0);
    int status = 0;
    std::thread server([&] { status = zs::lsp_serve(channel, options); });
    const std::string uri = "file://" + root + "/MAIN.ZEL";
    channel.send({{"jsonrpc", "2.0"},
                  {"id", 1},
                  {"method", "initialize"},
                  {"params",
                   {{"capabilities", Json::object()},
                    {"workspaceFolders", {{{"uri", "file://" + root}, {"name", "bench"}}}}}}});
    channel.send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
    channel.send(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri}, {"languageId", "zel"}, {"version", 0}, {"text", main_text}}}}}});
    std::vector<double> edits;
    bool answered = channel.wait_version(0);
    for (int i = 1; answered && i <= runs; ++i) {
        const Clock::time_point start = Clock::now();
        channel.send({{"jsonrpc", "2.0"},
                      {"method", "textDocument/didChange"},
                      {"params",
                       {{"textDocument", {{"uri", uri}, {"version", i}}},
                        {"contentChanges",
                         {{{"text", main_text + "REM edit " + std::to_string(i) + "\n"}}}}}}});
        answered = channel.wait_version(i);
        edits.push_back(ms_since(start));
    }
    channel.send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    channel.send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    server.join();
    if (!answered) {
        std::fprintf(stderr, "lsp_bench: the server sent no diagnostics\n");
        return 1;
    }
    const double check = median(checks), edit = median(edits), run = median(plain);
    std::printf("language server, %d procedures (%zu files read, %zu findings), %d runs:\n", procs,
                files, findings, runs);
    std::printf("  check  %7.1f ms median, %.1f ms fastest   (target %.0f ms: %s)\n", check,
                fastest(checks), TARGET_MS, check < TARGET_MS ? "met" : "MISSED");
    std::printf("  edit   %7.1f ms median, %.1f ms fastest   until the diagnostics are back\n",
                edit, fastest(edits));
    std::printf("  run    %7.1f ms median, %.1f ms fastest   the plain run (check %.2fx)\n", run,
                fastest(plain), run > 0 ? check / run : 0.0);
    return status;
}
