// Arbitrary bytes through a whole zelscan run on the in-memory host. The
// first three bytes pick the flags (-rMAIN is always given), the fourth a
// heap request that fails, which must end the run fatally; the rest is
// split at "\n====\n" into the input list PROG.OLL (also PROG.BLD), the
// sources MAIN.ZEL and SUB.ZEL, the include file DEFS.H and the extension
// file EXT.LEX, so the fuzzer can reach every phase from the list reader to
// the reports. A run must end through the host with status 0 or 2, leave
// the console at the end of a line, end a status-0 run with a success
// summary (and count no error), keep message texts to 199 characters and
// the listing's pages level and within the printer width, leave every file
// it read as it was (no report may replace or delete an input), hold no heap
// block once its session is gone (fatal endings included), and give the same
// result when run again on a fresh host and session (a determinism check).
// ZS_FUZZ_SHOW=1 prints each run's console, for triage.
// Run for example:
//   build-fuzz/fuzz/zelscan_fuzz -dict=fuzz/zelscan.dict
//       -timeout=10 -rss_limit_mb=2048 -max_total_time=300 CORPUS fuzz/seeds
#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "driver/driver.h"
#include "driver/session.h"
#include "options/settings.h"
#include "platform/fake_host.h"

namespace {

constexpr std::string_view SEPARATOR = "\n====\n";
constexpr int FLAG_BYTES = 3;
// The byte after the flags picks a heap request to fail (0: none).
constexpr int SETUP_BYTES = FLAG_BYTES + 1;

const char* const FILE_NAMES[] = {"PROG.OLL", "MAIN.ZEL", "SUB.ZEL", "DEFS.H", "EXT.LEX"};
constexpr int FILE_COUNT = 5;

// One optional flag per bit of the flag bytes.
const char* const OPTIONAL_FLAGS[] = {"-o+",   "-p+",    "-bOUT",   "-g+",   "-w-",  "-idk",
                                      "-tqv",  "-tdk",   "-lEXT",   "-c20",  "-DX",  "-ibld",
                                      "-T1",   "-tdkwa", "SUB.ZEL", "-IINC", "-tnj", "-tdkg",
                                      "-tdkw", "-fppo",  "-rSUB",   "-t?",   "-c5",  "-UX"};
constexpr int OPTIONAL_COUNT = 24;

bool ends_with(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The success summary: with no warnings, or with a count of them.
bool ends_with_success(const std::string& out) {
    if (ends_with(out, "\n   ZELSCAN completed successfully.\n\n"))
        return true;
    std::size_t line = out.rfind("\n   ZELSCAN completed successfully - ");
    return line != std::string::npos &&
           (ends_with(out, " warning occurred.\n\n") ||
            ends_with(out, " warnings occurred.\n\n")) &&
           out.find('\n', line + 1) == out.size() - 2;
}

// Whether every message text holds at most 199 characters. The text of a
// positioned message is taken after the last " <line>: ", so a file name
// or a text that looks like a position can only make it seem shorter.
bool message_texts_fit(const std::string& out) {
    constexpr std::size_t TEXT_MAX = 199;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        std::string_view line(out.data() + start, end - start);
        start = end + 1;
        std::size_t text = std::string_view::npos;
        for (std::string_view word : {"Error", "Warning"}) {
            if (line.substr(0, word.size()) != word)
                continue;
            if (line.substr(word.size(), 2) == ": ") {
                text = word.size() + 2;
            } else if (line.substr(word.size(), 1) == " ") {
                for (std::size_t at = line.find(": "); at != std::string_view::npos;
                     at = line.find(": ", at + 1)) {
                    std::size_t digits = at;
                    while (digits > 0 && line[digits - 1] >= '0' && line[digits - 1] <= '9')
                        --digits;
                    if (digits < at && digits > 0 && line[digits - 1] == ' ')
                        text = at + 2;
                }
            }
        }
        if (text != std::string_view::npos && line.size() - text > TEXT_MAX)
            return false;
    }
    return true;
}

// The in-memory host that shows where a failed heap request was made.
class FuzzHost : public zs::FakeHost {
  public:
    void* allocate(std::size_t size) override {
        void* block = FakeHost::allocate(size);
        if (block == nullptr && std::getenv("ZS_FUZZ_SHOW") != nullptr)
            __sanitizer_print_stack_trace();
        return block;
    }
};

// The listing's page files PROG.P00 to PROG.P15 stand level: each holds as
// many lines as every other, none longer than the printer width.
bool pages_level(const zs::FakeHost& fake, long columns) {
    long lines = -1;
    for (const std::string& name : fake.file_names()) {
        if (name.size() != 8 || name.compare(0, 6, "PROG.P") != 0 || name[6] < '0' || name[6] > '9')
            continue;
        if (name.compare(6, 2, "15") > 0)
            return false;  // a page beyond the 16th
        const std::string bytes = *fake.file_bytes(name);
        if (!bytes.empty() && bytes.back() != '\n')
            return false;
        long count = 0;
        std::size_t start = 0;
        for (std::size_t end = bytes.find('\n'); end != std::string::npos;
             start = end + 1, end = bytes.find('\n', start)) {
            if (static_cast<long>(end - start) > columns)
                return false;
            ++count;
        }
        if (lines >= 0 && count != lines)
            return false;
        lines = count;
    }
    return true;
}

// The fatal message of an exhausted heap: the model's, the preprocessor's
// or the flag parser's; a function-like #define that finds no memory is
// refused as a bad definition, also fatal.
bool ends_by_no_memory(const std::string& out) {
    if (ends_with(out, "Insufficent memory to continue\n\n") ||
        ends_with(out, "Insufficent memory to run pre-processor\n\n") ||
        ends_with(out, "Not enough memory to parse command line\n\n"))
        return true;
    if (!ends_with(out, "'\n\n"))
        return false;
    const std::size_t line = out.rfind('\n', out.size() - 3);
    return out.find(": Bad macro definition for '", line == std::string::npos ? 0 : line) !=
           std::string::npos;
}

// What a run leaves: its console and every file, written or given.
struct RunResult {
    std::string console;
    std::map<std::string, std::string> files;
};

// One whole run of the input; aborts at a broken invariant.
RunResult run_once(const std::uint8_t* data, std::size_t size) {
    const unsigned bits =
        data[0] | (static_cast<unsigned>(data[1]) << 8) | (static_cast<unsigned>(data[2]) << 16);
    const long fail_at =
        static_cast<long>(data[FLAG_BYTES]) * data[FLAG_BYTES] / 4 + (data[FLAG_BYTES] != 0);
    std::string_view input(reinterpret_cast<const char*>(data + SETUP_BYTES), size - SETUP_BYTES);

    FuzzHost fake;
    std::map<std::string, std::string> given;
    for (int i = 0; i < FILE_COUNT; ++i) {
        std::size_t cut = i + 1 < FILE_COUNT ? input.find(SEPARATOR) : std::string_view::npos;
        std::string_view part =
            input.substr(0, cut == std::string_view::npos ? input.size() : cut + 1);
        fake.add_file(FILE_NAMES[i], part);
        given[FILE_NAMES[i]] = std::string(part);
        if (i == 0) {
            // The list is also the BLD list of -ibld and the module of -idk.
            fake.add_file("PROG.BLD", part);
            fake.add_file("PROG.ZEL", part);
            given["PROG.BLD"] = given["PROG.ZEL"] = std::string(part);
        }
        if (cut == std::string_view::npos)
            break;
        input.remove_prefix(cut + SEPARATOR.size());
    }

    std::vector<const char*> argv = {"zelscan", "PROG", "-rMAIN"};
    for (int i = 0; i < OPTIONAL_COUNT; ++i)
        if ((bits & (1u << i)) != 0)
            argv.push_back(OPTIONAL_FLAGS[i]);

    int status = -1;
    long columns = 0;
    std::unordered_set<std::string> read;
    fake.fail_allocation_at(fail_at);
    {
        zs::Session session(fake);
        status = zs::drv_run(session, static_cast<int>(argv.size()), argv.data());
        columns = session.settings.print_columns;
        read = session.program.read_paths;
    }
    if (std::getenv("ZS_FUZZ_SHOW") != nullptr)
        std::fprintf(stderr, "%s\n[status %d, blocks live once the session is gone %ld]\n",
                     fake.console.c_str(), status, fake.live_blocks());

    if (status != 0 && status != 2)
        std::abort();
    if (!fake.err.empty())
        std::abort();  // zelscan writes only to standard output
    if (!fake.console.empty() && fake.console.back() != '\n')
        std::abort();  // a line left open
    if (status == 0 &&
        (!ends_with_success(fake.out) || fake.out.find("\nError ") != std::string::npos))
        std::abort();  // a success that is not reported as one, or an error reported as success
    if (fail_at != 0 && fake.allocations() >= fail_at &&
        (status != 2 || !ends_by_no_memory(fake.out)))
        std::abort();  // an exhausted heap must be fatal
    if (!message_texts_fit(fake.out))
        std::abort();
    if (!pages_level(fake, columns))
        std::abort();
    for (const auto& [name, bytes] : given)
        if (read.count(name) != 0 && fake.file_bytes(name) != bytes)
            std::abort();  // a report replaced or deleted a file the run read
    // However the run ended (a fatal message included), the session held
    // every block it took.
    if (fake.live_blocks() != 0)
        std::abort();
    RunResult result{fake.console, {}};
    for (const std::string& name : fake.file_names())
        result.files[name] = *fake.file_bytes(name);
    return result;
}

}  // namespace

// Each input runs twice, each time on a fresh host and session: the two
// runs must agree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < SETUP_BYTES)
        return 0;
    const RunResult first = run_once(data, size);
    const RunResult second = run_once(data, size);
    if (first.console != second.console || first.files != second.files)
        std::abort();
    return 0;
}
