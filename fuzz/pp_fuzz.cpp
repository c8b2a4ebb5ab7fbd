// Arbitrary bytes through the preprocessor, read as a client reads a
// source file. The input is split at "\n====\n" into the main file and
// two include files (A.H beside it, B.H on a -I path), so the fuzzer can
// build include chains; a few -D, -U and -I settings are always applied.
// Messages are recorded but never end the run, so the reader must also
// stay sound after a fatal message, where the real program would stop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/diagnostics.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "preproc/preprocessor.h"

namespace {

std::size_t message_count = 0;

void record(int, int, std::string_view, std::int32_t, std::string_view text) {
    if (text.size() > zs::PP_MESSAGE_MAX)
        std::abort();
    ++message_count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zs::FakeHost fake;
    static zs::ScopedHost scope{&fake};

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
    fake.opened.clear();
    fake.out.clear();
    fake.err.clear();
    fake.console.clear();
    fake.add_file("MAIN.ZEL", parts[0].empty() ? parts[2] : parts[0]);
    fake.add_file("A.H", parts[1]);
    fake.add_file("INC\\B.H", parts[0].empty() ? "" : parts[2]);

    zs::settings_reset();
    zs::diag_reset();
    zs::define_names = {"ONE=1", "F(a,b)=a##b", "EMPTY"};
    zs::undefine_names = {"EMPTY"};
    zs::include_paths = {"INC"};

    std::string name = "main.zel";
    zs::Preprocessor* pp = nullptr;
    bool c_quotes = size > 0 && (data[0] & 1) != 0;
    bool compact = size > 0 && (data[0] & 2) != 0;
    if (zs::pp_open(name, compact, true, true, c_quotes, record, &pp) != zs::PP_OK)
        std::abort();
    zs::pp_apply_options(pp);
    char line[zs::PP_LINE_SIZE + 1];
    line[zs::PP_LINE_SIZE] = '\x7F';  // a guard byte just past the client's buffer
    while (zs::pp_read_source_line(pp, line, zs::PP_UPPER_CASE) == zs::PP_OK) {
        if (std::strlen(line) >= static_cast<std::size_t>(zs::PP_LINE_SIZE))
            std::abort();
        if (zs::pp_current_line(pp) <= 0)
            std::abort();
    }
    if (line[zs::PP_LINE_SIZE] != '\x7F')
        std::abort();
    zs::pp_close(pp);
    if (fake.live_blocks() != 0)
        std::abort();  // every block released
    return 0;
}
