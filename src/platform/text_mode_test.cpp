#include "platform/text_mode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zs {
namespace {

using namespace std::string_literals;

TEST(TextDecode, DropsOnlyCarriageReturnsBeforeLineFeedsAndEndsAtCtrlZ) {
    struct Case {
        std::string raw;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"A\r\nB\r\n", "A\nB\n"},
        {"A\rB", "A\rB"},        // a lone CR stays
        {"A\r", "A\r"},          // also at the very end
        {"A\r\r\nB", "A\r\nB"},  // only the CR next to the LF goes
        {"\r\n\r\n", "\n\n"},
        {"A\nB\x1A\r\nC", "A\nB"},  // Ctrl-Z ends the text
        {"\x1A"
         "A",
         ""},
        {"A\0B\r\n"s, "A\0B\n"s},  // other bytes pass through
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_text_decode(c.raw), c.text) << testing::PrintToString(c.raw);
}

// The measured reader gives the bytes of each piece, a NUL byte of the
// file among them, so a reader sees every byte of a line.
TEST(TextInputFile, MeasuredLinesCountEveryByte) {
    struct Case {
        std::string text;
        std::size_t size;
        std::vector<std::size_t> lengths;
    };
    const Case cases[] = {
        {"AB\nC\n\nlast", 64, {3, 2, 1, 4}},
        {"ABCDEF\n", 4, {3, 3, 1}},   // pieces of a long line
        {"A\0B\nCD\n"s, 64, {4, 3}},  // a NUL is counted like any byte
        {"\0\0\0\0\0\0"s, 4, {3, 3}},
    };
    for (const Case& c : cases) {
        TextInputFile file(std::make_shared<const std::string>(c.text));
        std::vector<std::size_t> lengths;
        std::string read;
        char buffer[64];
        std::size_t length = 99;
        while (file.read_measured_line(buffer, c.size, length)) {
            EXPECT_EQ(buffer[length], '\0');
            read.append(buffer, length);
            lengths.push_back(length);
        }
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(lengths, c.lengths) << testing::PrintToString(c.text);
    }
}

// A file's whole text: shared without a copy where the file holds it, read
// through every line (a NUL and a line longer than a piece among them)
// where it does not, and none after a read error.
TEST(TextInputFile, ReadsAWholeText) {
    auto text = std::make_shared<const std::string>("A\0B\n"s + std::string(70000, 'x') + "\nend");
    TextInputFile shared(text);
    EXPECT_EQ(plat_read_whole(shared), text);

    struct Unshared : TextInputFile {
        using TextInputFile::TextInputFile;
        std::shared_ptr<const std::string> shared_text() const override { return nullptr; }
    };
    Unshared unshared(text);
    auto read = plat_read_whole(unshared);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, text);
    EXPECT_EQ(*read, *text);

    Unshared failing(text, true);
    EXPECT_EQ(plat_read_whole(failing), nullptr);
}

}  // namespace
}  // namespace zs
