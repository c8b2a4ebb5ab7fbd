// The directives through whole files: conditional branches and their
// skipping, the nesting limits, #include forms and depth, #line.
#include "preproc/directives.h"

#include "preproc/preproc_fixture.h"

namespace zs::pp_test {
namespace {

using Directives = PpTest;

TEST_F(Directives, ConditionalBranches) {
    struct Case {
        std::string text;
        Lines lines;
        Lines messages;
    };
    const Case cases[] = {
        {"#ifdef X\nA\n#if 1\nB\n#else\nC\n#endif\n#define Y\n#else\nD\n#endif\n#ifdef "
         "Y\nE\n#endif\nF\n",
         {"D", "F"},
         {}},
        {"#ifndef X\nA\n#else\nB\n#endif\n", {"A"}, {}},
        {"#if 0\nA\n#else\nB\n#else\nC\n#endif\nD\n",
         {"B", "C", "D"},
         {"1 MAIN.ZEL 5: No matching #if for #else"}},
        {"#if 1\nA\n#else\nB\n#else\nC\n#endif\nD\n", {"A", "D"}, {}},
        {"#if 1\nA\n#else\n#if 0\n#else\n#endif\nB\n#endif\nD\n", {"A", "D"}, {}},
        {"A\n#endif\nB\n", {"A", "B"}, {"1 MAIN.ZEL 2: No matching #if for #endif"}},
        {"#else\nB\n", {"B"}, {"1 MAIN.ZEL 1: No matching #if for #else"}},
        {"#if defined(X)\nA\n#endif\n", {"A"}, {"2 MAIN.ZEL 1: Bad expression after #if"}},
        {"#if X\nA\n#endif\n#define X\n#if X\nB\n#endif\n", {"B"}, {}},
        {"#define N 3\n#if N * 2 == 6 && !0\nA\n#endif\n", {"A"}, {}},
        {"#if 1/0\nA\n#endif\n", {"A"}, {"2 MAIN.ZEL 1: Bad expression after #if"}},
        {"#if\nA\n#endif\n", {"A"}, {"2 MAIN.ZEL 1: Bad expression after #if"}},
        {"#if \"A\nA\n#endif\n",
         {"A"},
         {"2 MAIN.ZEL 1: Mismatched \" or '", "2 MAIN.ZEL 1: Couldn't expand expression '\"A'",
          "2 MAIN.ZEL 1: Bad expression after #if"}},
        {"#ifdef\nA\n#endif\n#ifndef 5\nB\n#endif\n",
         {"A", "B"},
         {"2 MAIN.ZEL 1: Missing identifier", "2 MAIN.ZEL 4: Missing identifier"}},
        {"#ifdef _ZELSCAN trailing\nA\n#endif\n", {"A"}, {}},
        // Skipped lines still lose their comments: the /* opens a comment.
        {"#if 0\n/* \n#endif\n*/\n#endif\nB\n", {"B"}, {}},
        {"#if 0\n  #  else  x\nB\n#endif\n", {"B"}, {}},
        {"#if 0\n#elif 1\n#endif\nB\n", {"B"}, {}},
    };
    for (const Case& c : cases) {
        messages.clear();
        ReadResult r = read(c.text);
        EXPECT_EQ(r.lines, c.lines) << c.text;
        EXPECT_EQ(r.status, PP_EOF) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

TEST_F(Directives, ConditionalNestingLimit) {
    auto nested = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "#if 1\n";
        s += "X\n";
        for (int i = 0; i < n; ++i)
            s += "#endif\n";
        return s;
    };
    EXPECT_EQ(read(nested(30)).lines, Lines{"X"});
    EXPECT_EQ(read(nested(31)).lines, Lines{"X"});
    EXPECT_TRUE(messages.empty());
    ReadResult r = read(nested(32));
    EXPECT_EQ(r.status, PP_MSG_IF_DEPTH);
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 32: #if statements too deeply nested"});
    // Skipped nested blocks open no level, however deep.
    std::string deep = "#if 0\n" + nested(100) + "#endif\nY\n";
    messages.clear();
    EXPECT_EQ(read(deep).lines, Lines{"Y"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(Directives, ConditionalsAcrossIncludedFiles) {
    file("OPEN.H", "#ifdef _ZELSCAN\nIN\n");
    ReadResult r = read("#include \"OPEN.H\"\nMAIN\n#endif\nAFTER\n");
    EXPECT_EQ(r.lines, (Lines{"IN", "MAIN", "AFTER"}));
    EXPECT_TRUE(messages.empty());

    r = read("#include \"OPEN.H\"\nMAIN\n");
    EXPECT_EQ(r.status, PP_EOF);
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 2: Unexpected end of file - missing #endif"});

    messages.clear();
    r = read("#if 0\nA\n");
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 2: Unexpected end of file - missing #endif"});
}

TEST_F(Directives, IncludeForms) {
    file("X.H", "XH\n");
    struct Case {
        std::string line;
        Lines lines;
        int status;
        Lines messages;
    };
    const Case cases[] = {
        {"#include \"X.H\" more text", {"XH"}, PP_EOF, {}},
        {"#include   \"x.h\"", {"XH"}, PP_EOF, {}},
        {"#include X.H",
         {},
         PP_MSG_INCLUDE_EXPECTED,
         {"3 MAIN.ZEL 1: Expected \" or < after #include"}},
        {"#include",
         {},
         PP_MSG_INCLUDE_EXPECTED,
         {"3 MAIN.ZEL 1: Expected \" or < after #include"}},
        {"#include <X.H",
         {},
         PP_MSG_INCLUDE_MISMATCH,
         {"3 MAIN.ZEL 1: Mismatched > round filename"}},
        {"#include \"X.H",
         {},
         PP_MSG_INCLUDE_MISMATCH,
         {"3 MAIN.ZEL 1: Mismatched \" round filename"}},
        {"#include \"nothere.h\"",
         {},
         PP_MSG_CANNOT_OPEN,
         {"2 MAIN.ZEL 1: Could not open file 'NOTHERE.H'"}},
        {"#include <X.H>", {}, PP_MSG_CANNOT_OPEN, {"2 MAIN.ZEL 1: Could not open file 'X.H'"}},
    };
    for (const Case& c : cases) {
        messages.clear();
        ReadResult r = read(c.line + "\nAFTER\n");
        if (c.status == PP_EOF) {
            Lines expected = c.lines;
            expected.push_back("AFTER");
            EXPECT_EQ(r.lines, expected) << c.line;
        } else {
            EXPECT_EQ(r.lines, c.lines) << c.line;
        }
        EXPECT_EQ(r.status, c.status) << c.line;
        EXPECT_EQ(messages, c.messages) << c.line;
    }
}

TEST_F(Directives, IncludeDepth) {
    // F0 includes F1, ..., each a frame; the main file is frame 0.
    auto chain = [&](int files) {
        for (int i = 1; i <= files; ++i)
            file("F" + std::to_string(i) + ".H",
                 i < files
                     ? "#include \"F" + std::to_string(i + 1) + ".H\"\nL" + std::to_string(i) + "\n"
                     : "DEEPEST\n");
    };
    chain(15);  // 16 frames in use: allowed
    ReadResult r = read("#include \"F1.H\"\n");
    EXPECT_EQ(r.status, PP_EOF);
    EXPECT_EQ(r.lines.front(), "DEEPEST");
    EXPECT_EQ(r.lines.size(), 15u);
    EXPECT_TRUE(messages.empty());

    chain(16);  // one more frame than the stack holds
    r = read("#include \"F1.H\"\n");
    EXPECT_EQ(r.status, PP_MSG_INCLUDE_DEPTH);
    EXPECT_EQ(messages, Lines{"3 F15.H 1: #include statements too deeply nested"});

    messages.clear();
    file("SELF.H", "#include \"SELF.H\"\n");
    r = read("#include \"SELF.H\"\n");
    EXPECT_EQ(r.status, PP_MSG_INCLUDE_DEPTH);
    EXPECT_EQ(messages, Lines{"3 SELF.H 1: #include statements too deeply nested"});
    EXPECT_EQ(pp_->current, PP_MAX_FRAMES - 1);
}

TEST_F(Directives, LineDirective) {
    open("#line 100\nA\n#line 200 newname_1 rest\nB\n#line   7\t\nC\n");
    Lines lines = read_source();
    EXPECT_EQ(lines, (Lines{"MAIN.ZEL 101: A", "NEWNAME_1 201: B", "NEWNAME_1 8: C"}));
    std::string dir, name;
    std::int32_t line = 0;
    pp_current_position(pp_, dir, name, line);
    EXPECT_EQ(dir, "");

    struct Case {
        std::string line;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"#line 32759", PP_EOF, ""},
        {"#line 32760", PP_MSG_LINE_OVERFLOW, "3 MAIN.ZEL 1: Line number overflow in #line"},
        {"#line 12a", PP_MSG_LINE_OVERFLOW, "3 MAIN.ZEL 1: Line number overflow in #line"},
        {"#line x", PP_MSG_LINE_BAD, "3 MAIN.ZEL 1: Bad line number after #line"},
        {"#line -1", PP_MSG_LINE_BAD, "3 MAIN.ZEL 1: Bad line number after #line"},
        {"#line", PP_MSG_LINE_BAD, "3 MAIN.ZEL 1: Bad line number after #line"},
        {"#line 100 \"X.ZEL\"", PP_MSG_LINE_NO_NAME,
         "3 MAIN.ZEL 1: No filename specified for #line"},
    };
    for (const Case& c : cases) {
        messages.clear();
        ReadResult r = read(c.line + "\n");
        EXPECT_EQ(r.status, c.status) << c.line;
        EXPECT_EQ(messages, c.message.empty() ? Lines{} : Lines{c.message}) << c.line;
    }
    // A name longer than 13 characters shows its first 13.
    open("#line 5 abcdefghijklmnopqrstuvwxyz\nX\n");
    EXPECT_EQ(read_source(), Lines{"ABCDEFGHIJKLM 6: X"});
}

}  // namespace
}  // namespace zs::pp_test
