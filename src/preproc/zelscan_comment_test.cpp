// The preprocessor hands "REM zelscan:" comments to its sink as it reads
// each physical line, before the REM text is cut, with what the comment
// covers; and, after a comment that stands alone, the lines of the next
// statement of that file.
#include <gtest/gtest.h>

#include "preproc/preproc_fixture.h"

namespace zs::pp_test {
namespace {

using ZelscanCommentTest = PpTest;

TEST_F(ZelscanCommentTest, ScopesFollowWhereTheCommentStands) {
    open(
        "REM zelscan: disable=ZS102\r\n"         // 1: before any statement
        "\r\n"                                   // 2
        "MAIN: REM zelscan: disable=ZS104\r\n"   // 3: after a statement
        "  rem  ZELSCAN:  disable=ZS101  \r\n"   // 4: alone
        "REM zelscan: disable=ZS103\r\n"         // 5: alone, stacked
        "\r\n"                                   // 6
        "A=1+ \\\r\n"                            // 7: the next statement...
        "2\r\n"                                  // 8: ...ends here
        "B=1 \\\r\n"                             // 9
        "  +2 REM zelscan: disable=ZS105\r\n");  // 10: ends a continued line
    EXPECT_EQ(read_source(),
              (Lines{"MAIN.ZEL 3: MAIN: ", "MAIN.ZEL 8: A=1+ 2", "MAIN.ZEL 10: B=1   +2 "}));
    EXPECT_EQ(messages, (Lines{
                            "comment MAIN.ZEL 1 file 1: zelscan: disable=ZS102",
                            "comment MAIN.ZEL 3 line 3: zelscan: disable=ZS104",
                            "comment MAIN.ZEL 4 next 4: ZELSCAN:  disable=ZS101  ",
                            "comment MAIN.ZEL 5 next 5: zelscan: disable=ZS103",
                            "statement MAIN.ZEL 7-8",
                            "comment MAIN.ZEL 10 line 9: zelscan: disable=ZS105",
                        }));
}

TEST_F(ZelscanCommentTest, AnIncludedFileHasScopesOfItsOwn) {
    file("DEFS.INC", "REM zelscan: disable=ZSP121\r\n#define X 1\r\n");
    read("MAIN:\r\n#include \"DEFS.INC\"\r\nREM zelscan: disable=ZS101\r\nPRINT X\r\n");
    EXPECT_EQ(messages, (Lines{
                            "comment DEFS.INC 1 file 1: zelscan: disable=ZSP121",
                            "comment MAIN.ZEL 3 next 3: zelscan: disable=ZS101",
                            "statement MAIN.ZEL 4-4",
                        }));
}

TEST_F(ZelscanCommentTest, OtherCommentsAreOrdinary) {
    open(
        "MAIN:\r\n"
        "REMzelscan: disable=ZS101\r\n"             // no blank after REM
        "REM zelscanner: disable=ZS101\r\n"         // another word
        "PRINT \"REM zelscan: disable=ZS101\"\r\n"  // inside a string
        "/* REM zelscan: disable=ZS101\r\n"         // inside a comment on its line
        "*/\r\n"
        "/*\r\n"
        "REM zelscan: disable=ZS101\r\n"  // inside a comment opened above
        "*/\r\n"
        "X=1 REMARK zelscan: disable=ZS101\r\n");  // REMARK is a REM, not this one
    EXPECT_EQ(read_source().size(), 3u);
    EXPECT_EQ(messages, Lines{});
}

TEST_F(ZelscanCommentTest, CQuotesHaveNoRemComments) {
    open("REM zelscan: disable=ZS101\r\nX\r\n", true);
    read_lines();
    EXPECT_EQ(messages, Lines{});
}

}  // namespace
}  // namespace zs::pp_test
