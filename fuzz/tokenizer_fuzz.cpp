// Arbitrary lines through the line tokenizer. The first byte picks the
// target machine and the mode; the rest is split into lines of at most 511
// bytes, as the preprocessor delivers them. Every tree is walked and its
// links checked, so a token linked to the wrong neighbour or a level
// deeper than the stack allows ends the run, as does any memory fault.
// Each input runs on a fresh program over an in-memory host.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/diagnostics.h"
#include "model/keywords.h"
#include "model/program.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/fake_host.h"

namespace {

constexpr std::size_t FUZZ_LINE_MAX = 511;

// Walks a level and everything below it; aborts at a broken link.
void check_level(const zs::Token* first, const zs::Token* parent, int depth) {
    if (depth > zs::TOK_MAX_DEPTH + 1)
        std::abort();
    const zs::Token* previous = nullptr;
    for (const zs::Token* t = first; t != nullptr; t = t->next) {
        if (t->previous != previous || t->parent != parent || t->text == nullptr)
            std::abort();
        if (t->first_child != nullptr)
            check_level(t->first_child, t, depth + 1);
        previous = t;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr std::int16_t targets[] = {
        zs::TARGET_WORK_OUT, zs::MACHINE_QV_JW, zs::MACHINE_NJ,    zs::MACHINE_DK,
        zs::MACHINE_DK_G,    zs::MACHINE_DK_W,  zs::MACHINE_DK_WA,
    };
    zs::FakeHost fake;
    zs::Settings settings;
    zs::Diagnostics diag(settings.warnings_enabled);
    zs::Program program(fake, diag, settings);
    settings.target_machine = targets[data[0] % 7];
    const int mode = (data[0] & 0x80) != 0 ? zs::TOK_MODE_EXTENSION : zs::TOK_MODE_SOURCE;
    program.keywords.declaration_pass_active = (data[0] & 0x40) != 0;
    zs::kw_adjust_for_target(program);

    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, std::min(end - start, FUZZ_LINE_MAX));
        line = line.c_str();  // a NUL byte ends the line, as in the program
        zs::tok_tokenize_line(program, nullptr, line.data(), mode);
        check_level(program.tokens.first, nullptr, 0);
        start = end + 1;
    }
    return 0;
}
