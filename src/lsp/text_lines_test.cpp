// Columns in the protocol's units over the bytes of a line: UTF-8 where the
// bytes are UTF-8, one character a byte elsewhere (code page 437).
#include "lsp/text_lines.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(TextLines, ColumnsCountTheProtocolsUnits) {
    // "é" (2 bytes), a code page 437 byte, "€" (3 bytes), U+1F600 (4 bytes).
    const std::string line = "A\xC3\xA9\x82\xE2\x82\xAC\xF0\x9F\x98\x80Z";
    struct Case {
        PositionEncoding encoding;
        std::vector<std::size_t> columns;  // of each character's first byte, then the end
    } cases[] = {
        {PositionEncoding::Utf16, {0, 1, 2, 3, 4, 6, 7}},
        {PositionEncoding::Utf8, {0, 1, 3, 4, 7, 11, 12}},
        {PositionEncoding::Utf32, {0, 1, 2, 3, 4, 5, 6}},
    };
    const std::vector<std::size_t> bytes = {0, 1, 3, 4, 7, 11, 12};
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(lsp_column_of(line, bytes[i], c.encoding), c.columns[i]) << i;
            EXPECT_EQ(lsp_byte_of(line, c.columns[i], c.encoding), bytes[i]) << i;
        }
        EXPECT_EQ(lsp_byte_of(line, 99, c.encoding), line.size()) << "past the end";
    }
    EXPECT_EQ(lsp_byte_of(line, 5, PositionEncoding::Utf16), 7u) << "inside a pair: its start";
    EXPECT_EQ(lsp_byte_of(line, 2, PositionEncoding::Utf8), 1u) << "inside a character";
}

TEST(TextLines, BytesThatAreNoUtf8CountOneEach) {
    for (const std::string line : {"\xC3(", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                   "\xC0\xAF", "\xB3\xC4\xC4"}) {
        EXPECT_EQ(lsp_column_of(line, line.size(), PositionEncoding::Utf16), line.size()) << line;
    }
}

TEST(TextLines, LinesEndAtLfCrLfOrALoneCr) {
    const TextLines lines("one\r\ntwo\rthree\nfour\n");
    ASSERT_EQ(lines.count(), 5u);
    EXPECT_EQ(lines.line(1), "two");
    EXPECT_EQ(lines.line(2), "three");
    EXPECT_EQ(lines.line(4), "");
    EXPECT_EQ(lines.line(9), "");
    EXPECT_EQ(lines.offset(1, 1, PositionEncoding::Utf16), 6u);
    EXPECT_EQ(lines.offset(0, 99, PositionEncoding::Utf16), 3u) << "the line's end";
    EXPECT_EQ(lines.offset(9, 0, PositionEncoding::Utf16), 20u) << "the text's end";
    EXPECT_EQ(TextLines("").count(), 1u);
}

}  // namespace
}  // namespace zs
