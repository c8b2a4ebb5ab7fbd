// In-process timings of the pieces every pass runs per line: the
// preprocessor reading a whole source file, and the tokenizer on the lines it
// delivers. The files come from a folder written by gen_program and are
// served from memory, so the figures leave the disk out.
//
//   zs_bench --dir=FOLDER [Google Benchmark flags]
//
// Uses the largest MOD*.ZEL of the folder as the module and P00001.ZEL as
// the one-procedure file (both include BENCH.ZHI); a benchmark whose file is
// missing is skipped with a message.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/console_printer.h"
#include "base/diagnostics.h"
#include "model/program.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/host.h"
#include "platform/text_mode.h"
#include "preproc/preprocessor.h"

namespace {

// Files by upper-case name, console thrown away, plain heap.
class MemoryHost : public zs::Host {
  public:
    std::map<std::string, std::shared_ptr<const std::string>> files;

    void write_out(std::string_view) override {}
    void write_err(std::string_view) override {}
    bool flush_console() override { return true; }
    bool is_terminal(zs::ConsoleStream) override { return false; }
    std::optional<std::string> get_env(std::string_view) override { return std::nullopt; }

    std::unique_ptr<zs::InputFile> open_read(std::string_view path) override {
        auto found = files.find(upper(path));
        if (found == files.end()) {
            return nullptr;
        }
        return std::make_unique<zs::TextInputFile>(found->second);
    }
    std::unique_ptr<zs::OutputFile> open_write(std::string_view) override { return nullptr; }
    bool file_exists(std::string_view path) override { return files.count(upper(path)) != 0; }
    bool delete_file(std::string_view) override { return false; }
    std::vector<std::string> write_targets(std::string_view) override { return {}; }
    std::string file_identity(std::string_view host_path) override {
        return files.count(upper(host_path)) != 0 ? upper(host_path) : std::string();
    }
    std::vector<zs::DirEntry> find_files(std::string_view) override { return {}; }
    zs::DateTime now() override { return {}; }
    void* allocate(std::size_t size) override { return std::malloc(size); }
    void release(void* block) override { std::free(block); }

  private:
    static std::string upper(std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return out;
    }
};

// The files and the run state every benchmark reads them with.
struct Bench {
    MemoryHost host;
    zs::Settings settings;
    zs::ConsolePrinter console{host, zs::ConsolePrinter::Stream::Err};
    zs::Diagnostics diag{settings.warnings_enabled, &console};
    zs::Program program{host, diag, settings};
    std::string module_name;
    std::string one_file_name;
};

// Reads every line of one file the way the passes do; gives the line count.
long read_file(Bench& bench, const std::string& name, std::vector<std::string>* keep) {
    std::string path = name;
    zs::PpReader reader;
    if (reader.open(bench.host, path, bench.program.pp_options(), bench.program) != zs::PP_OK)
        return -1;
    char line[512];
    long count = 0;
    while (reader.read_source_line(line, zs::PP_UPPER_CASE) == zs::PP_OK) {
        ++count;
        if (keep != nullptr)
            keep->emplace_back(line);
    }
    return count;
}

void preprocess(benchmark::State& state, Bench& bench, const std::string& name) {
    if (name.empty()) {
        state.SkipWithError("file not in the folder");
        return;
    }
    long lines = 0;
    for (auto _ : state) {
        lines = read_file(bench, name, nullptr);
        benchmark::DoNotOptimize(lines);
    }
    std::size_t bytes = bench.host.files[name]->size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["lines"] = static_cast<double>(lines);
}

void tokenize_module_lines(benchmark::State& state, Bench& bench) {
    std::vector<std::string> lines;
    if (bench.module_name.empty() || read_file(bench, bench.module_name, &lines) <= 0) {
        state.SkipWithError("module not in the folder");
        return;
    }
    char buffer[512];
    for (auto _ : state) {
        for (const std::string& line : lines) {
            std::memcpy(buffer, line.c_str(), line.size() + 1);
            zs::tok_tokenize_line(bench.program, nullptr, buffer, zs::TOK_MODE_SOURCE);
            benchmark::DoNotOptimize(bench.program.tokens.first);
        }
    }
    bench.program.tokens.release();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

// Loads the workload's sources into the memory host.
bool load_folder(Bench& bench, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::uintmax_t largest = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        std::string ext = entry.path().extension().string();
        if (ext != ".ZEL" && ext != ".ZHI") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        bench.host.files[name] = std::make_shared<const std::string>(text.str());
        if (name.rfind("MOD", 0) == 0 && entry.file_size() > largest) {
            largest = entry.file_size();
            bench.module_name = name;
        }
        if (name == "P00001.ZEL") {
            bench.one_file_name = name;
        }
    }
    return !error && !bench.host.files.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dir=", 6) == 0) {
            dir = argv[i] + 6;
        } else {
            rest.push_back(argv[i]);
        }
    }
    Bench bench;
    if (dir.empty() || !load_folder(bench, dir)) {
        std::fprintf(stderr, "usage: zs_bench --dir=FOLDER (a folder written by gen_program)\n");
        return 2;
    }
    benchmark::RegisterBenchmark("BM_PreprocessModule", [&](benchmark::State& s) {
        preprocess(s, bench, bench.module_name);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PreprocessOneProcedureFile", [&](benchmark::State& s) {
        preprocess(s, bench, bench.one_file_name);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_TokenizeModuleLines", [&](benchmark::State& s) {
        tokenize_module_lines(s, bench);
    })->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
