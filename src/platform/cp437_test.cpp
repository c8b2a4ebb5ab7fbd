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

// The UTF-8 form of one unit of the Basic Multilingual Plane.
std::string utf8_of(char16_t u) {
    std::string s;
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | u >> 6);
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | u >> 12);
        s += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
    return s;
}

// What a Windows console is given: the same characters, one unit a byte.
TEST(Cp437, ConsoleBytesBecomeUtf16Units) {
    EXPECT_EQ(plat_cp437_to_utf16("\xC3\xC4\xC2\xC4 A\n\xB3 \xC0\xC4 \x15\r\n"),
              u"├─┬─ A\n│ └─ §\r\n");
    EXPECT_EQ(plat_cp437_to_utf16("\x80\x9B\xE1\xFE\xFF"), u"Ç¢ß■\u00A0");
    // Every byte gives its glyph where it has one, else its own value.
    for (int b = 0; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        const std::u16string unit = plat_cp437_to_utf16(std::string_view(&byte, 1));
        ASSERT_EQ(unit.size(), 1u) << b;
        const char* glyph = plat_cp437_glyph(static_cast<unsigned char>(b));
        if (glyph != nullptr)
            EXPECT_EQ(utf8_of(unit[0]), glyph) << b;
        else
            EXPECT_EQ(unit[0], b) << b;
    }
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
