// The words of a line: what the cursor stands on, and where a name stands.
#include "lsp/zel_line.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

// The words as "kind:TEXT@begin-end".
std::vector<std::string> described(std::string_view line) {
    std::vector<std::string> out;
    const char* kinds[] = {"n", "p", "l", "s"};
    for (const ZelWord& w : lsp_zel_words(line))
        out.push_back(std::string(kinds[static_cast<int>(w.kind)]) + ":" + w.text + "@" +
                      std::to_string(w.begin) + "-" + std::to_string(w.end));
    return out;
}

using Words = std::vector<std::string>;

TEST(ZelLine, FindsNamesCallsLabelsAndStrings) {
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"  k%=menu%:", {"n:K%@2-4", "p:MENU%:@5-11"}},
        {"PROC ASKNUM%:(P$,LO%,HI%)",
         {"n:PROC@0-4", "p:ASKNUM%:@5-13", "n:P$@14-16", "n:LO%@17-20", "n:HI%@21-24"}},
        {"IF K%=%A:GOTO END::", {"n:IF@0-2", "n:K%@3-5", "n:GOTO@9-13", "l:END::@14-19"}},
        {"A%=1E+5+$FF+&1A+.5:B&=2", {"n:A%@0-2", "n:B&@19-21"}},
        {"@(\"SUB\"):(1) REM \"not\" X", {"s:SUB@2-7"}},
        {"PRINT \"a\"\"b\",Q /* Y */ Z /* W",
         {"n:PRINT@0-5", "s:a@6-9", "s:b@9-12", "n:Q@13-14", "n:Z@23-24"}},
        {"  #include \"STOCK.ZHI\"", {}},
        {"REMARK%=\"open", {"n:REMARK%@0-7", "s:open@8-13"}},
        {"X$=\"\xB3\xC4\":Y", {"n:X$@0-2", "s:\xB3\xC4@3-7", "n:Y@8-9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(c.line), c.words) << c.line;
}

TEST(ZelLine, TheWordUnderTheCursorOrJustBeforeIt) {
    const std::vector<ZelWord> words = lsp_zel_words("K%=MENU%: + X");
    auto at = [&](std::size_t byte) {
        const ZelWord* w = lsp_zel_word_at(words, byte);
        return w == nullptr ? std::string("-") : w->text;
    };
    EXPECT_EQ(at(0), "K%");
    EXPECT_EQ(at(2), "K%") << "just after it";
    EXPECT_EQ(at(3), "MENU%:");
    EXPECT_EQ(at(9), "MENU%:");
    EXPECT_EQ(at(10), "-");
    EXPECT_EQ(at(13), "X");
}

}  // namespace
}  // namespace zs
