// The token reader: kinds and texts of whole texts split into tokens, the
// limit, and the parameter mark at the end of a text.
#include "preproc/token_reader.h"

#include <gtest/gtest.h>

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
}

}  // namespace
}  // namespace zs
