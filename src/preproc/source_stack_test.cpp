// The physical line reader and the source stack: comment removal, REM
// cutting, continuation, line pieces at the 512-byte limit, line numbers,
// NUL bytes, the end of the input, and the search for included files.
#include "preproc/source_stack.h"

#include "preproc/preproc_fixture.h"

namespace zs::pp_test {
namespace {

using namespace std::string_literals;

class SourceStack : public PpTest {
  protected:
    // Physical lines of `text`, each as "line: text".
    Lines physical(const std::string& text, bool c_quotes = false) {
        open(text, c_quotes);
        Lines out;
        char buffer[PP_LINE_SIZE];
        while ((last_status = pp_read_physical_line(pp_, buffer)) == PP_OK)
            out.push_back(std::to_string(pp_current_line(pp_)) + ": " + buffer);
        return out;
    }
    int last_status = PP_OK;
};

TEST_F(SourceStack, CommentsRemEndsAndContinuation) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"A /* x */ B\n", {"1: A   B"}},
        {"A /* x\nskipped\nstill */ B\nC\n", {"1: A  ", "2: ", "3:  B", "4: C"}},
        {"/*/ x\n*/Y\n", {"1:  ", "2: Y"}},
        {"A/**/B/* c */C\n", {"1: A B C"}},
        {"P \"/* no */\" Q\n", {"1: P \"/* no */\" Q"}},
        {"P \"a /* b\n", {"1: P \"a /* b"}},
        {"PRINT \"A\" REM comment\n", {"1: PRINT \"A\" "}},
        {"PRINT \"A\";REM comment\n", {"1: PRINT \"A\";REM comment"}},
        {"PRINT \"REM\"\n", {"1: PRINT \"REM\""}},
        {"X=REMAINDER%\nX= REMAINDER%\n\trem tab\nRemove\n",
         {"1: X=REMAINDER%", "2: X= ", "3: \t", "4: "}},
        {"A /* REM */ B\nC */ D\n", {"1: A  ", "2:  D"}},
        {"A REM /* x\nB\n", {"1: A ", "2: B"}},
        {"A \\  \nB\nC\\\n  D \\\tE\n", {"2: A B", "4: C  D \\\tE"}},
        {"A /* c */ \\\nB /**/\\\nC\n", {"3: A   B  C"}},
        {"P \"/*\" \\\nQ REM \\\nR\n", {"2: P \"/*\" Q ", "3: R"}},
        {"A\r\nB\x1A\nnot read\n", {"1: A", "2: B"}},
        // A last line ending in a backslash is read without it.
        {"A\\\n", {"1: A"}},
        {"A \\\n\\", {"2: A "}},
        // A NUL byte is carried as PP_NUL and ends nothing.
        {"A\0B\\\n\0C /* \0 */\n"s,
         {"2: A\x1A"
          "B\x1A"
          "C  "}},
        {"\n\n", {"1: ", "2: "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(physical(c.text), c.lines) << c.text;
        EXPECT_EQ(last_status, PP_EOF);
    }
}

// The quotes and R's that decide a REM cut may stand anywhere in a line:
// at each offset the same cut.
TEST_F(SourceStack, RemCutAtEveryOffset) {
    for (std::size_t pad = 0; pad < 20; ++pad) {
        const std::string before(pad, 'x');
        EXPECT_EQ(physical(before + " \"A REM B\" Rr R,rEm tail\n"),
                  Lines{"1: " + before + " \"A REM B\" Rr R,rEm tail"})
            << pad;
        EXPECT_EQ(physical(before + " \"A REM B\" Rr R rEm tail\n"),
                  Lines{"1: " + before + " \"A REM B\" Rr R "})
            << pad;
        EXPECT_EQ(physical(before + "\xD2\xF2 REM\n"), Lines{"1: " + before + "\xD2\xF2 "}) << pad;
    }
}

TEST_F(SourceStack, NestedCommentWarning) {
    EXPECT_EQ(physical("A /* x /* y */ B /* z */\n"), Lines{"1: A   B  "});
    EXPECT_EQ(messages, Lines{"1 MAIN.ZEL 1: Nested comments (/* found inside a comment)"});
    messages.clear();
    EXPECT_EQ(physical("/* a\n/* b\n*/\n"), (Lines{"1:  ", "2: ", "3: "}));
    EXPECT_EQ(messages, Lines{"1 MAIN.ZEL 2: Nested comments (/* found inside a comment)"});
    messages.clear();
    EXPECT_EQ(physical("/* a */ /* b */\n"), Lines{"1:    "});  // one after the other
    EXPECT_TRUE(messages.empty());
}

TEST_F(SourceStack, CQuotesTurnOffRemAndEscapeQuotes) {
    EXPECT_EQ(physical("A REM \"x\\\" /* y\" /* z */\n", true), Lines{"1: A REM \"x\\\" /* y\"  "});
}

TEST_F(SourceStack, LongLinesArriveInPieces) {
    const std::string a510(510, 'a');
    const std::string a511(511, 'a');
    EXPECT_EQ(physical(a510 + "\nX\n"), (Lines{"1: " + a510, "2: X"}));
    EXPECT_EQ(physical(a511 + "\nX\n"), (Lines{"1: " + a511, "2: ", "3: X"}));
    EXPECT_EQ(physical(a511 + "b\nX\n"), (Lines{"1: " + a511, "2: b", "3: X"}));
    std::string six(600, 'c');
    EXPECT_EQ(physical(six + "\nX\n"),
              (Lines{"1: " + six.substr(0, 511), "2: " + six.substr(0, 89), "3: X"}));
    // A continued line that reaches the limit: the rest comes as lines.
    std::string half(300, 'd');
    EXPECT_EQ(physical(half + "\\\n" + half + "\nX\n"),
              (Lines{"2: " + half + half.substr(0, 211), "3: " + half.substr(0, 89), "4: X"}));
}

TEST_F(SourceStack, LineNumbersDoNotWrap) {
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "L\n";
    text += "LAST\n";
    Lines lines = physical(text);
    ASSERT_EQ(lines.size(), 40001u);
    EXPECT_EQ(lines[32767], "32768: L");
    EXPECT_EQ(lines.back(), "40001: LAST");
}

TEST_F(SourceStack, EndOfInput) {
    physical("A /* open\n");
    EXPECT_EQ(last_status, PP_EOF);
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 1: Unexpected end of file - missing */"});
    // Nothing is read again after the end.
    char buffer[PP_LINE_SIZE];
    EXPECT_EQ(pp_read_physical_line(pp_, buffer), PP_EOF);
    EXPECT_EQ(messages.size(), 1u);

    messages.clear();
    physical("");
    EXPECT_EQ(last_status, PP_EOF);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SourceStack, ReadAndCloseFailures) {
    file("INC.H", "I\n");
    host_.fail_read.insert("INC.H");
    open("#include \"INC.H\"\nB\n");
    EXPECT_EQ(read_lines().status, PP_MSG_READ_FAILED);
    EXPECT_EQ(messages, Lines{"3 INC.H 0: Failed to read from file 'INC.H'"});

    // A file that cannot be closed is reported and left; reading goes on.
    messages.clear();
    host_.fail_read.clear();
    host_.fail_close.insert("INC.H");
    open("#include \"INC.H\"\nB\n");
    ReadResult r = read_lines();
    EXPECT_EQ(r.lines, (Lines{"I", "B"}));
    EXPECT_EQ(r.status, PP_EOF);
    EXPECT_EQ(messages, Lines{"2 INC.H 1: Could not close file 'INC.H'"});
}

TEST_F(SourceStack, IncludeSearch) {
    include_paths = {"P1", "C:\\P2"};
    file("X.H", "beside main\n");
    file("P1\\X.H", "in P1\n");
    file("C:\\P2\\Y.H", "in P2\n");
    file("SUB\\Z.H", "in SUB\n");
    file("SRC\\X.H", "beside SRC main\n");
    file("SRC\\MAIN.ZEL",
         "#include \"X.H\"\n#include <X.H>\n#include <Y.H>\n"
         "#include \"sub\\z.h\"\n#include <SUB\\Z.H>\n#include \"sub\\y.h\"\n");
    open_file("src\\main.zel");
    ReadResult r = read_lines();
    EXPECT_EQ(r.lines, (Lines{"beside SRC main", "in P1", "in P2", "in SUB", "in SUB", "in P2"}));
    EXPECT_EQ(r.status, PP_EOF);
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The order of the tries: own or main directory, then each path in order.
    std::vector<std::string> tried(host_.opened.begin() + 1, host_.opened.end());
    EXPECT_EQ(tried,
              (std::vector<std::string>{"SRC\\X.H", "P1\\X.H", "P1\\Y.H", "C:\\P2\\Y.H", "SUB\\Z.H",
                                        "SUB\\Z.H", "SUB\\Y.H", "P1\\Y.H", "C:\\P2\\Y.H"}));
}

TEST_F(SourceStack, IncludePathLimits) {
    open("");
    std::string p98(98, 'p');
    std::string p99(99, 'p');
    EXPECT_EQ(pp_add_include_path(pp_, p98.c_str()), PP_OK);
    EXPECT_EQ(pp_add_include_path(pp_, "D:\\"), PP_OK);
    EXPECT_EQ(pp_add_include_path(pp_, p99.c_str()), PP_MSG_INCLUDE_PATH_LONG);
    EXPECT_EQ(messages, Lines{"1 MAIN.ZEL 0: Include path too long: '" + p99 + "'"});
    ASSERT_NE(pp_->search_paths, nullptr);
    EXPECT_EQ(std::string(pp_->search_paths->text), p98 + "\\");
    ASSERT_NE(pp_->search_paths->next, nullptr);
    EXPECT_EQ(std::string(pp_->search_paths->next->text), "D:\\\\");
    EXPECT_EQ(pp_->search_paths->next->next, nullptr);
}

TEST_F(SourceStack, IncludedFilesShareCommentAndContinuation) {
    file("A.H", "A1 \\\n");
    file("B.H", "B1 /* open\n");
    open("#include \"A.H\"\nMAIN2\n#include \"B.H\"\nclosed */ M4\n");
    ReadResult r = read_lines();
    EXPECT_EQ(r.lines, (Lines{"A1 MAIN2", "B1  ", " M4"}));
    EXPECT_TRUE(messages.empty());

    file("C.H", "C1 /* open\n");
    open("#include \"C.H\"\nM2\n");
    r = read_lines();
    EXPECT_EQ(r.lines, (Lines{"C1  ", ""}));
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 2: Unexpected end of file - missing */"});
}

}  // namespace
}  // namespace zs::pp_test
