#include "reports/calling_structure.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "checks/call_walk.h"
#include "driver/diagnostics.h"
#include "driver/text.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

// The blocks as a printer shows them, spelled out byte by byte.
const std::string FIRST = "  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4";
const std::string MIDDLE = std::string(11, ' ') + "\xC3\xC4";
const std::string LAST = std::string(11, ' ') + "\xC0\xC4";
const std::string ONLY = "  \xC0" + std::string(10, '\xC4');
const std::string BLANK(13, ' ');
const std::string VERTICAL = std::string(11, ' ') + "\xB3 ";

class CallingStructure : public ::testing::Test {
  protected:
    void SetUp() override {
        diag_reset();
        settings_reset();
        calling_structure_reset();
        calling_structure = 1;
        report_base_names[0] = "PROG";
        rpt_listing_reset();
    }
    void TearDown() override {
        chk_walk_reset();
        calling_structure_reset();
        settings_reset();
        diag_reset();
    }

    const Procedure* proc(const char* name) {
        Procedure& p = procedures.emplace_back();
        txt_copy(p.name, sizeof p.name, name);
        return &p;
    }
    std::string page(int n) {
        rpt_listing_close();
        char name[16];
        std::snprintf(name, sizeof name, "PROG.P%02d", n);
        return fake.file_bytes(name).value_or("<missing>");
    }
    bool page_exists(int n) {
        rpt_listing_close();
        char name[16];
        std::snprintf(name, sizeof name, "PROG.P%02d", n);
        return fake.file_exists(name);
    }
    static std::string field(const std::string& name) {
        return name + std::string(11 - name.size(), ' ');
    }

    std::deque<Procedure> procedures;
    FakeHost fake;
    ScopedHost scope{&fake};
};

// MAIN: calls A: and B:, A: calls C:; then a second tree from X: with three
// callees, the last a call back into X:.
TEST_F(CallingStructure, ConnectorsForOneTwoAndThreeCalleesAndRecursion) {
    auto* main = proc("MAIN:");
    rpt_listing_root(main);
    rpt_listing_callee(proc("A:"), 1, false, false);
    rpt_listing_callee(proc("C:"), 2, false, true);
    rpt_listing_callee(proc("B:"), 1, false, true);

    auto* x = proc("X%:");
    rpt_listing_root(x);
    rpt_listing_callee(proc("P:"), 1, false, false);
    rpt_listing_callee(proc("Q:"), 1, false, false);
    rpt_listing_callee(proc("R:"), 2, false, true);
    rpt_listing_callee(x, 1, true, true);

    EXPECT_EQ(page(0), field("MAIN:") + "\n" +                     //
                           FIRST + field("A:") + "\n" +            //
                           VERTICAL + ONLY + field("C:") + "\n" +  //
                           LAST + field("B:") + "\n" +             //
                           field("X%:") + "\n" +                   //
                           FIRST + field("P:") + "\n" +            //
                           MIDDLE + field("Q:") + "\n" +           //
                           VERTICAL + ONLY + field("R:") + "\n" +  //
                           LAST + "[X%:      ]\n");
    EXPECT_FALSE(page_exists(1));
    EXPECT_EQ(rpt_listing_line_count(), 9u);
}

TEST_F(CallingStructure, LongNamesAreCutToTheField) {
    auto* root = proc("ABCDEFGHIJKLM:");
    rpt_listing_root(root);
    rpt_listing_callee(root, 1, true, true);
    EXPECT_EQ(page(0), "ABCDEFGHIJK\n" + ONLY + "[ABCDEFGHI]\n");
}

// Each line is cut into pieces of -c characters; a page opened late is
// padded so that its lines stand level with page 0.
TEST_F(CallingStructure, WidthsOpenFurtherPagesOnDemand) {
    struct Case {
        std::int16_t columns;
        std::string page0, page1;
        bool page1_exists;
    };
    const std::string line1 = ONLY + field("A:");  // 24 characters
    const Case cases[] = {
        {24, field("MAIN:") + "\n" + line1 + "\n" + field("B:") + "\n", "", false},
        {23, field("MAIN:") + "\n" + line1.substr(0, 23) + "\n" + field("B:") + "\n",
         "\n" + line1.substr(23) + "\n\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        SetUp();
        print_columns = c.columns;
        rpt_listing_root(proc("MAIN:"));
        rpt_listing_callee(proc("A:"), 1, false, true);
        rpt_listing_root(proc("B:"));
        EXPECT_EQ(page(0), c.page0);
        EXPECT_EQ(page_exists(1), c.page1_exists);
        if (c.page1_exists) {
            EXPECT_EQ(page(1), c.page1);
        }
    }
}

TEST_F(CallingStructure, PartsBeyondSixteenPagesAreDropped) {
    print_columns = 10;
    rpt_listing_root(proc("MAIN:"));
    std::string line;
    for (int d = 1; d <= 15; ++d) {
        rpt_listing_callee(proc("A:"), d, false, true);
        line = std::string(13 * (d - 1), ' ') + ONLY + field("A:");
    }
    ASSERT_EQ(line.size(), 206u);
    for (int p = 0; p < LISTING_MAX_PAGES; ++p) {
        SCOPED_TRACE(p);
        std::string bytes = page(p);
        ASSERT_FALSE(bytes.empty());
        bytes.pop_back();  // the last line's newline
        EXPECT_EQ(bytes.substr(bytes.rfind('\n') + 1), line.substr(10 * p, 10));
    }
    EXPECT_FALSE(page_exists(16));
}

// A chain deeper than the level table: lines at depth 77 and on carry 77
// blocks and no name, and the states of the levels above stay intact for
// the next tree.
TEST_F(CallingStructure, DepthBeyondTheLevelTable) {
    print_columns = 2000;
    rpt_listing_root(proc("MAIN:"));
    for (int d = 1; d <= 80; ++d)
        rpt_listing_callee(proc("A:"), d, false, true);
    rpt_listing_root(proc("B:"));
    rpt_listing_callee(proc("C:"), 1, false, false);
    rpt_listing_callee(proc("D:"), 1, false, true);

    std::string expected = field("MAIN:") + "\n";
    for (int d = 1; d <= 76; ++d)
        expected += std::string(13 * (d - 1), ' ') + ONLY + field("A:") + "\n";
    expected += std::string(13 * 76, ' ') + ONLY + "\n";
    for (int d = 78; d <= 80; ++d)
        expected += std::string(13 * 77, ' ') + "\n";
    expected += field("B:") + "\n" + FIRST + field("C:") + "\n" + LAST + field("D:") + "\n";
    EXPECT_EQ(page(0), expected);
}

TEST_F(CallingStructure, PageOpenedAfterManyLinesStaysLevel) {
    print_columns = 20;
    const int lines = 70000;  // beyond the range of a 16-bit count
    auto* a = proc("A:");
    for (int i = 0; i < lines; ++i)
        rpt_listing_root(a);
    rpt_listing_callee(a, 1, false, true);
    EXPECT_EQ(page(1), std::string(lines, '\n') + (ONLY + field("A:")).substr(20) + "\n");
    EXPECT_EQ(page(0).size(), static_cast<std::size_t>(lines) * 12 + 21);
}

TEST_F(CallingStructure, ResetDeletesEveryOldPage) {
    fake.add_file("PROG.P03", "old\n");
    fake.add_file("PROG.P00", "old\n");
    rpt_listing_reset();
    rpt_listing_root(proc("MAIN:"));
    EXPECT_EQ(page(0), field("MAIN:") + "\n");
    EXPECT_FALSE(page_exists(3));
}

TEST_F(CallingStructure, PageThatCannotBeOpenedEndsTheListing) {
    print_columns = 11;
    fake.add_directory("PROG.P01");  // a directory cannot be opened for writing
    rpt_listing_root(proc("MAIN:"));
    rpt_listing_callee(proc("A:"), 1, false, true);
    EXPECT_EQ(fake.out, "Error: Could not open file 'PROG.P01'\n");
    EXPECT_EQ(error_count, 1u);
    EXPECT_EQ(calling_structure, 0);
    EXPECT_EQ(rpt_listing_line_count(), 1u);
    rpt_listing_root(proc("B:"));
    EXPECT_EQ(rpt_listing_line_count(), 1u);
    EXPECT_EQ(page(0).substr(0, 12), field("MAIN:") + "\n");
    EXPECT_EQ(page(0).find("B:"), std::string::npos);
}

}  // namespace
}  // namespace zs
