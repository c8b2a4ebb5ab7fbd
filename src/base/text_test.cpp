#include "base/text.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(CharClass, HighBytesBelongToNoClass) {
    for (int c = 0x80; c < 0x100; ++c)
        EXPECT_EQ(char_class[c], 0) << c;
    EXPECT_TRUE(is_space('\t'));
    EXPECT_TRUE(is_space('\r'));
    EXPECT_FALSE(is_space('\x85'));
    EXPECT_FALSE(is_alpha('\xE9'));
    EXPECT_TRUE(char_class[0x7F] & CC_CONTROL);
    EXPECT_TRUE(char_class['~'] & CC_PUNCT);
}

TEST(SplitPath, CasesOfSeparators) {
    struct Row {
        const char* path;
        const char* directory;
        const char* name;
    } rows[] = {
        {"c:\\zel\\main.zel", "C:\\ZEL\\", "MAIN.ZEL"},
        {"A:FOO", "A:", "FOO"},
        {"FOO", "", "FOO"},
        {"dir\\averyveryverylongname.zel", "DIR\\", "AVERYVERYVERY"},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        std::string path = r.path, dir, name;
        txt_split_path(dir, name, path);
        EXPECT_EQ(dir, r.directory) << r.path;
        EXPECT_EQ(name, r.name) << r.path;
        std::string upper = r.path;
        txt_upper(upper);
        EXPECT_EQ(path, upper) << "path upper-cased in place";
    }
    std::string long_dir(120, 'D');
    long_dir += "\\X";
    std::string dir, name;
    txt_split_path(dir, name, long_dir);
    EXPECT_EQ(dir.size(), DIR_MAX);
    EXPECT_EQ(name, "X");
}

TEST(DefaultExtension, AddsOnlyWithoutDotInName) {
    struct Row {
        const char* path;
        std::size_t limit;
        int status;
        const char* result;
    } rows[] = {
        {"C:\\DIR.X\\FOO.OLL", 127, -2, "C:\\DIR.X\\FOO.OLL"},
        {"FOO.BLD", 127, -2, "FOO.BLD"},
        {"C:\\DIR.X\\FOO", 127, -2, "C:\\DIR.X\\FOO.OLL"},
        {"ABCDEF", 10, -2, "ABCDEF.OLL"},
        {"ABCDEFG", 10, -1, "ABCDEFG"},
    };
    for (const Row& r : rows) {
        std::string path = r.path;
        EXPECT_EQ(txt_default_extension(path, "OLL", r.limit), r.status) << r.path;
        EXPECT_EQ(path, r.result);
    }
}

TEST(Upper, OnlyLettersAToZAndOnlyAsFarAsTheLengthGoes) {
    char text[] = "ab{`z@\xE9\xFFq! tail";
    txt_upper(text, 10);
    EXPECT_STREQ(text, "AB{`Z@\xE9\xFFQ! tail");
}

// Every byte value at every place of an eight-byte group and of the rest
// after the last whole group.
TEST(Upper, EveryByteValueAtEveryPlace) {
    for (int c = 1; c < 256; ++c) {
        for (std::size_t at = 0; at < 19; ++at) {
            std::string text(19, 'x');
            text[at] = static_cast<char>(c);
            std::string expected(19, 'X');
            expected[at] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c);
            txt_upper(text.data(), text.size());
            ASSERT_EQ(text, expected) << "byte " << c << " at " << at;
        }
    }
}

TEST(SkipSpace, StopsAtWordAndEnd) {
    const char* text = " \t x y";
    EXPECT_EQ(txt_skip_space(text), text + 3);
    EXPECT_EQ(txt_skip_word(text + 3), text + 4);
    EXPECT_EQ(*txt_skip_space("   "), '\0');
}

}  // namespace
}  // namespace zs
