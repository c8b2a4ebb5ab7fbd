// Arbitrary bytes through the preprocessor, read as a client reads a
// source file. The input is split at "\n====\n" into the main file and
// two include files (A.H beside it, B.H on a -I path), so the fuzzer can
// build include chains; a few -D, -U and -I settings are always applied.
// Messages are recorded but never end the run, so the reader must also
// stay sound after a fatal message, where the real program would stop.
// Each input runs on a fresh in-memory host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "platform/fake_host.h"
#include "preproc/preprocessor.h"

namespace {

// Counts messages and holds each to the longest text a message may have.
class CheckingSink : public zs::PpSink {
  public:
    void message(int, int, const zs::Position&, std::string_view text) override {
        if (text.size() > zs::PP_MESSAGE_MAX)
            std::abort();
        ++count;
    }
    void unknown_directive(const zs::Position&, std::string_view) override { ++count; }
    std::size_t count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zs::FakeHost fake;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    for (int i = 0; i < 2; ++i) {
        std::size_t cut = input.find("\n====\n");
        if (cut == std::string::npos)
            break;
        parts[i] = input.substr(0, cut + 1);
        input = input.substr(cut + 6);
    }
    parts[2] = input;
    fake.add_file("MAIN.ZEL", parts[0].empty() ? parts[2] : parts[0]);
    fake.add_file("A.H", parts[1]);
    fake.add_file("INC\\B.H", parts[0].empty() ? "" : parts[2]);

    const std::vector<std::string> defines = {"ONE=1", "F(a,b)=a##b", "EMPTY"};
    const std::vector<std::string> undefines = {"EMPTY"};
    const std::vector<std::string> include_paths = {"INC"};
    zs::PpOptions options;
    options.c_quotes = size > 0 && (data[0] & 1) != 0;
    options.compact = size > 0 && (data[0] & 2) != 0;
    options.defines = defines;
    options.undefines = undefines;
    options.include_paths = include_paths;

    CheckingSink sink;
    {
        zs::PpReader reader;
        std::string name = "main.zel";
        if (reader.open(fake, name, options, sink) != zs::PP_OK)
            std::abort();
        char line[zs::PP_LINE_SIZE + 1];
        line[zs::PP_LINE_SIZE] = '\x7F';  // a guard byte just past the client's buffer
        while (reader.read_source_line(line, zs::PP_UPPER_CASE) == zs::PP_OK) {
            if (std::strlen(line) >= static_cast<std::size_t>(zs::PP_LINE_SIZE))
                std::abort();
            if (zs::pp_current_line(reader.get()) <= 0)
                std::abort();
        }
        if (line[zs::PP_LINE_SIZE] != '\x7F')
            std::abort();
    }
    if (fake.live_blocks() != 0)
        std::abort();  // every block released
    return 0;
}
