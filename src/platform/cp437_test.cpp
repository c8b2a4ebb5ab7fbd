#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(Cp437, ConsoleBytesBecomeTheirGlyphs) {
    EXPECT_EQ(plat_cp437_to_utf8("\x15 default"), "§ default");
    EXPECT_EQ(plat_cp437_to_utf8("\xC3\xC4\xC2\xC4 A\n\xB3 \xC0\xC4 B\n"), "├─┬─ A\n│ └─ B\n");
    EXPECT_EQ(plat_cp437_to_utf8("\x80\x9B\xE1\xFE"), "Ç¢ß■");
    EXPECT_EQ(plat_cp437_to_utf8("\xFF"), "\xC2\xA0");
    // Plain ASCII and the other control codes pass unchanged.
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        if (c != 0x15)
            ascii += static_cast<char>(c);
    EXPECT_EQ(plat_cp437_to_utf8(ascii), ascii);
}

TEST(Cp437, EveryUpperByteHasAGlyph) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char* g = plat_cp437_glyph(static_cast<unsigned char>(b));
        ASSERT_NE(g, nullptr) << b;
        // One UTF-8 character of two or three bytes.
        std::string s = g;
        EXPECT_TRUE(s.size() == 2 || s.size() == 3) << b;
        EXPECT_EQ(static_cast<unsigned char>(s[0]) & 0xC0, 0xC0) << b;
    }
}

TEST(Cp437, LocaleChoosesTheFirstSetVariable) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "de_DE.utf8", true},
        {nullptr, nullptr, "C", false},           {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "en_US.UTF-8", false},     {"", "C.Utf-8", "C", true},
        {nullptr, "POSIX", "en_US.UTF-8", false}, {"en_GB.ISO-8859-1", "C.UTF-8", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
}

}  // namespace
}  // namespace zs
