// Silencing in the diagnostics: --ignore and the scopes of zelscan
// comments. Silenced warnings reach no sink and no counter; errors are
// never silenced.
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "finding_collector.h"

namespace zs {
namespace {

class SuppressionTest : public ::testing::Test {
  protected:
    std::int16_t warnings_enabled = 1;
    FindingCollector kept;
    Diagnostics diag{warnings_enabled, &kept};

    // A warning 101 and an error 3 at a line of a file.
    void both_at(std::string_view host_path, std::int32_t line) {
        const Position at{"F.ZEL", host_path, line};
        diag.report(MSG_LOCAL_UNUSED, at, "X", "MAIN:");
        diag.report(MSG_GLOBAL_MISSING, at, "G%");
    }
    std::vector<std::int32_t> warning_lines() const {
        std::vector<std::int32_t> lines;
        for (const Finding& f : kept.findings)
            if (f.severity == SEVERITY_WARNING)
                lines.push_back(f.line);
        return lines;
    }
};

TEST_F(SuppressionTest, IgnoredWarningsAreCountedNowhereAndErrorsStay) {
    diag.suppressions().ignore(MSG_LOCAL_UNUSED);
    both_at("s/a.zel", 3);
    diag.report(MSG_LOCAL_UNUSED, Position{}, "X", "MAIN:");
    ASSERT_EQ(kept.findings.size(), 1u);
    EXPECT_EQ(kept.findings[0].code, MSG_GLOBAL_MISSING);
    EXPECT_EQ(diag.warning_count, 0u);
    EXPECT_EQ(diag.error_count, 1u);
}

TEST_F(SuppressionTest, EachCommentScopeCoversItsLinesOfItsFileOnly) {
    diag.zelscan_comment({"A.ZEL", "a.zel", 4}, "zelscan: disable=ZS101", CommentScope::Line, 2);
    diag.zelscan_comment({"A.ZEL", "a.zel", 6}, "ZELSCAN: DISABLE=zs101",
                         CommentScope::NextStatement, 6);
    diag.suppressions().next_statement({"A.ZEL", "a.zel", 10}, 9);
    diag.zelscan_comment({"B.ZEL", "b.zel", 1}, "zelscan: disable=ZS101", CommentScope::File, 1);
    for (std::int32_t line = 1; line <= 11; ++line)
        both_at("a.zel", line);
    both_at("b.zel", 40);
    both_at("c.zel", 4);
    EXPECT_EQ(warning_lines(), (std::vector<std::int32_t>{1, 5, 7, 8, 11, 4}));
    EXPECT_EQ(diag.error_count, 13u);
    EXPECT_EQ(diag.warning_count, 6u);
}

TEST_F(SuppressionTest, ErrorAndUnknownCodesAreWarnedOfOnceAndSilenceNothing) {
    // Codes of other tables count once the diagnostics are given the table.
    const MessageEntry other[] = {{-10121, SEVERITY_WARNING, "Duplicated identifier '%s'"},
                                  {0, 0, nullptr}};
    const MessageEntry* const tables[] = {main_messages, other};
    diag.suppressions().set_code_tables(tables);
    const Position at{"A.ZEL", "a.zel", 2};
    // Each pass reads the comment again: it is taken once.
    for (int reading = 0; reading < 2; ++reading)
        diag.zelscan_comment(at, "zelscan: disable=ZS003,ZS999,,zsp121 other=1", CommentScope::File,
                             2);
    EXPECT_EQ(kept.lines(),
              (std::vector<std::string>{
                  "Warning A.ZEL 2: Message ZS003 is an error and cannot be disabled\n",
                  "Warning A.ZEL 2: Unknown message code ZS999 in zelscan comment\n"}));
    kept.findings.clear();
    both_at("a.zel", 5);
    diag.message(-10121, SEVERITY_WARNING, {"A.ZEL", "a.zel", 7}, "Duplicated identifier 'A'");
    ASSERT_EQ(kept.findings.size(), 2u);
    EXPECT_EQ(kept.findings[0].code, MSG_LOCAL_UNUSED);
    EXPECT_EQ(kept.findings[1].code, MSG_GLOBAL_MISSING);
}

TEST_F(SuppressionTest, OrdinaryCommentsSilenceNothing) {
    for (const char* text : {"zelscan", "zelscan: enable=ZS101", "zelscan: disable ZS101",
                             "zelscanner: disable=ZS101", "zelscan:disable=", "zelscan"})
        diag.zelscan_comment({"A.ZEL", "a.zel", 1}, text, CommentScope::File, 1);
    both_at("a.zel", 3);
    EXPECT_EQ(kept.findings.size(), 2u);
}

}  // namespace
}  // namespace zs
