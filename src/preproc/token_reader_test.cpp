// The token reader: kinds and texts of whole texts split into tokens, the
// limit, and the parameter mark at the end of a text.
#include "preproc/token_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zs {
namespace {

struct Tok {
    PpToken kind;
    std::string text;
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << t.kind << ", \"" << t.text << "\"}";
}

std::vector<Tok> split(const std::string& text, bool compact = false, bool c_quotes = false,
                       int limit = 100) {
    std::vector<Tok> out;
    const char* p = text.c_str();
    char buffer[128];
    while (*p != '\0') {
        PpToken kind = pp_scan_token(p, buffer, limit, compact, c_quotes);
        out.push_back({kind, buffer});
    }
    return out;
}

TEST(TokenReader, SplitsTextsIntoKinds) {
    struct Case {
        std::string text;
        bool compact;
        bool c_quotes;
        std::vector<Tok> tokens;
    };
    const std::vector<Case> cases = {
        {"08", false, false, {{PP_TOKEN_NUMBER, "0"}, {PP_TOKEN_NUMBER, "8"}}},
        {"0x1F", false, false, {{PP_TOKEN_NUMBER, "0x1F"}}},
        {"0X1F", false, false, {{PP_TOKEN_NUMBER, "0"}, {PP_TOKEN_IDENT, "X1F"}}},
        {"0x", false, false, {{PP_TOKEN_NUMBER, "0x"}}},
        {"129a", false, false, {{PP_TOKEN_NUMBER, "129"}, {PP_TOKEN_IDENT, "a"}}},
        {"_a1 b",
         false,
         false,
         {{PP_TOKEN_IDENT, "_a1"}, {PP_TOKEN_SPACE, " "}, {PP_TOKEN_IDENT, "b"}}},
        {" \t \r\n\v", false, false, {{PP_TOKEN_SPACE, " \t \r\n\v"}}},
        {" \t x", true, false, {{PP_TOKEN_SPACE, " "}, {PP_TOKEN_IDENT, "x"}}},
        {"\f", false, false, {{PP_TOKEN_OTHER, "\f"}}},
        {"\xC4\xB3", false, false, {{PP_TOKEN_OTHER, "\xC4"}, {PP_TOKEN_OTHER, "\xB3"}}},
        {"'A'",
         false,
         false,
         {{PP_TOKEN_OTHER, "'"}, {PP_TOKEN_IDENT, "A"}, {PP_TOKEN_OTHER, "'"}}},
        {"'A'", false, true, {{PP_TOKEN_STRING, "'A'"}}},
        {"\"a'b\"c", false, true, {{PP_TOKEN_STRING, "\"a'b\""}, {PP_TOKEN_IDENT, "c"}}},
        {"\"a\\\"b\"", false, true, {{PP_TOKEN_STRING, "\"a\\\"b\""}}},
        {"\"a\\\"b\"",
         false,
         false,
         {{PP_TOKEN_STRING, "\"a\\\""}, {PP_TOKEN_IDENT, "b"}, {PP_TOKEN_OPEN_STRING, "\""}}},
        {"\"abc", false, false, {{PP_TOKEN_OPEN_STRING, "\"abc"}}},
        {"\"a\\", false, true, {{PP_TOKEN_OPEN_STRING, "\"a\\"}}},
        {"a##b#c",
         false,
         false,
         {{PP_TOKEN_IDENT, "a"},
          {PP_TOKEN_PASTE, "##"},
          {PP_TOKEN_IDENT, "b"},
          {PP_TOKEN_OTHER, "#"},
          {PP_TOKEN_IDENT, "c"}}},
        {"\x03\x03"
         "0\x03"
         "1",
         false,
         false,
         {{PP_TOKEN_PARAM,
           "\x03\x03"
           "0\x03"},
          {PP_TOKEN_NUMBER, "1"}}},
        {"\x03x", false, false, {{PP_TOKEN_OTHER, "\x03"}, {PP_TOKEN_IDENT, "x"}}},
        // A wide call level: four more bytes after PARAM_WIDE.
        {"\x03\x03"
         "1\x04\x80\x80\x82\x81"
         "1",
         false,
         false,
         {{PP_TOKEN_PARAM,
           "\x03\x03"
           "1\x04\x80\x80\x82\x81"},
          {PP_TOKEN_NUMBER, "1"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.text, c.compact, c.c_quotes), c.tokens) << "text: " << c.text;
}

TEST(TokenReader, LongTokenIsCutButPassedWhole) {
    std::string name(33, 'A');
    std::string text = name + "+";
    const char* p = text.c_str();
    char buffer[PP_NAME_LIMIT + 1];
    EXPECT_EQ(pp_scan_token(p, buffer, PP_NAME_LIMIT, false, false), PP_TOKEN_TOO_LONG);
    EXPECT_EQ(std::string(buffer), name.substr(0, 32));
    EXPECT_EQ(p, text.c_str() + 33);

    const char* q = name.c_str() + 1;  // exactly 32 characters fit
    EXPECT_EQ(pp_scan_token(q, buffer, PP_NAME_LIMIT, false, false), PP_TOKEN_IDENT);

    // Compact copies one blank of a run, so the run fits a limit of 1.
    const char* s = "    x";
    EXPECT_EQ(pp_scan_token(s, buffer, 1, true, false), PP_TOKEN_SPACE);
    EXPECT_EQ(std::string(buffer), " ");
}

TEST(TokenReader, EndOfTextAndCutMarksStayInsideTheText) {
    char buffer[8];
    const char* text = "";
    EXPECT_EQ(pp_scan_token(text, buffer, 4, false, false), PP_TOKEN_OTHER);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(*text, '\0');

    // A mark cut by the end of the text: the reader stops at the NUL.
    const char mark[] =
        "\x03\x03"
        "5";
    const char* p = mark;
    EXPECT_EQ(pp_scan_token(p, buffer, 4, false, false), PP_TOKEN_PARAM);
    EXPECT_EQ(p, mark + 3);
    EXPECT_EQ(std::string(buffer),
              "\x03\x03"
              "5");

    const char wide[] =
        "\x03\x03"
        "5\x04\x80";
    p = wide;
    EXPECT_EQ(pp_scan_token(p, buffer, 7, false, false), PP_TOKEN_PARAM);
    EXPECT_EQ(p, wide + 5);
}

// Expansion copies a plain character without reading a token, so the
// reader must give exactly that character as a token of its own for every
// byte called plain, whatever follows it and with every option; and the
// copied length it reports must be what it wrote.
TEST(TokenReader, PlainCharactersAreOneCharacterTokensAndLengthsAreReported) {
    const char after[] = {'\0', '#', '\x03', '"', '\'', '*', 'A', '1', ' '};
    for (int c = 1; c < 256; ++c) {
        for (char next : after) {
            for (int options = 0; options < 4; ++options) {
                const char text[] = {static_cast<char>(c), next, 'x', '\0'};
                const char* p = text;
                char buffer[8];
                int copied = -1;
                PpToken kind = pp_scan_token(p, buffer, 4, options & 1, options & 2, &copied);
                EXPECT_EQ(copied, static_cast<int>(std::strlen(buffer))) << c;
                if (!pp_is_plain_char(static_cast<char>(c)))
                    continue;
                EXPECT_EQ(kind, PP_TOKEN_OTHER) << c;
                EXPECT_EQ(p, text + 1) << c;
                EXPECT_EQ(copied, 1) << c;
            }
        }
    }
    EXPECT_FALSE(pp_is_plain_char('\0'));
    EXPECT_TRUE(pp_is_plain_char('(') && pp_is_plain_char('\f') && pp_is_plain_char('\xE9'));
    EXPECT_FALSE(pp_is_plain_char('#') || pp_is_plain_char('_') || pp_is_plain_char('\t'));
}

}  // namespace
}  // namespace zs
