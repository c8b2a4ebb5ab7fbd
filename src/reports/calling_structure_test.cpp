#include "reports/calling_structure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "checks/call_walk.h"
#include "checks/checks_fixture.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "reports/popularity.h"

namespace zs {
namespace {

// The blocks as a printer shows them, spelled out byte by byte.
const std::string FIRST = "  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4";
const std::string MIDDLE = std::string(11, ' ') + "\xC3\xC4";
const std::string LAST = std::string(11, ' ') + "\xC0\xC4";
const std::string ONLY = "  \xC0" + std::string(10, '\xC4');
const std::string BLANK(13, ' ');
const std::string VERTICAL = std::string(11, ' ') + "\xB3 ";

// A call site as the walk tells of it, with the callee's name.
void callee(Listing& listing, const Procedure* procedure, std::int32_t depth, bool recursive,
            bool last) {
    listing.walk_callee(procedure, procedure->name, depth, recursive, last);
}

// A listing named PROG with the calling structure on, over a program whose
// procedures the tests make by hand.
class CallingStructure : public chk_test::ChecksTest {
  protected:
    void SetUp() override {
        ChecksTest::SetUp();
        settings.calling_structure = 1;
        listing.reset("PROG");
    }

    // Page n of `of` once its lines are written out.
    std::string page(int n, Listing& of) {
        of.close();
        return fake.file_bytes(page_name(n)).value_or("<missing>");
    }
    std::string page(int n) { return page(n, listing); }
    bool page_exists(int n) {
        listing.close();
        return fake.file_exists(page_name(n));
    }
    static std::string page_name(int n) {
        char name[16];
        std::snprintf(name, sizeof name, "PROG.P%02d", n);
        return name;
    }
    static std::string field(const std::string& name) {
        return name + std::string(11 - name.size(), ' ');
    }

    Listing listing{fake, diag, settings};
};

// MAIN: calls A: and B:, A: calls C:; then a second tree from X: with three
// callees, the last a call back into X:.
TEST_F(CallingStructure, ConnectorsForOneTwoAndThreeCalleesAndRecursion) {
    auto* main = proc("MAIN:");
    listing.walk_root(main);
    callee(listing, proc("A:"), 1, false, false);
    callee(listing, proc("C:"), 2, false, true);
    callee(listing, proc("B:"), 1, false, true);

    auto* x = proc("X%:");
    listing.walk_root(x);
    callee(listing, proc("P:"), 1, false, false);
    callee(listing, proc("Q:"), 1, false, false);
    callee(listing, proc("R:"), 2, false, true);
    callee(listing, x, 1, true, true);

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
    EXPECT_EQ(listing.line_count(), 9u);
}

TEST_F(CallingStructure, LongNamesAreCutToTheField) {
    auto* root = proc("ABCDEFGHIJKLM:");
    listing.walk_root(root);
    callee(listing, root, 1, true, true);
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
        settings.print_columns = c.columns;
        Listing fresh{fake, diag, settings};
        fresh.reset("PROG");
        fresh.walk_root(proc("MAIN:"));
        callee(fresh, proc("A:"), 1, false, true);
        fresh.walk_root(proc("B:"));
        EXPECT_EQ(page(0, fresh), c.page0);
        EXPECT_EQ(fake.file_exists(page_name(1)), c.page1_exists);
        if (c.page1_exists) {
            EXPECT_EQ(page(1, fresh), c.page1);
        }
    }
}

TEST_F(CallingStructure, PartsBeyondSixteenPagesAreDropped) {
    settings.print_columns = 10;
    listing.walk_root(proc("MAIN:"));
    std::string line;
    for (int d = 1; d <= 15; ++d) {
        callee(listing, proc("A:"), d, false, true);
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
    settings.print_columns = 2000;
    listing.walk_root(proc("MAIN:"));
    for (int d = 1; d <= 80; ++d)
        callee(listing, proc("A:"), d, false, true);
    listing.walk_root(proc("B:"));
    callee(listing, proc("C:"), 1, false, false);
    callee(listing, proc("D:"), 1, false, true);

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
    settings.print_columns = 20;
    const int lines = 70000;  // beyond the range of a 16-bit count
    auto* a = proc("A:");
    for (int i = 0; i < lines; ++i)
        listing.walk_root(a);
    callee(listing, a, 1, false, true);
    EXPECT_EQ(page(1), std::string(lines, '\n') + (ONLY + field("A:")).substr(20) + "\n");
    EXPECT_EQ(page(0).size(), static_cast<std::size_t>(lines) * 12 + 21);
}

TEST_F(CallingStructure, ResetDeletesEveryOldPage) {
    fake.add_file("PROG.P03", "old\n");
    fake.add_file("PROG.P00", "old\n");
    listing.reset("PROG");
    listing.walk_root(proc("MAIN:"));
    EXPECT_EQ(page(0), field("MAIN:") + "\n");
    EXPECT_FALSE(page_exists(3));
}

TEST_F(CallingStructure, PageThatCannotBeOpenedEndsTheListing) {
    settings.print_columns = 11;
    fake.add_directory("PROG.P01");  // a directory cannot be opened for writing
    listing.walk_root(proc("MAIN:"));
    callee(listing, proc("A:"), 1, false, true);
    EXPECT_EQ(fake.out, "Error: Could not open file 'PROG.P01'\n");
    EXPECT_EQ(diag.error_count, 1u);
    EXPECT_EQ(settings.calling_structure, 0);
    EXPECT_EQ(listing.line_count(), 1u);
    listing.walk_root(proc("B:"));
    EXPECT_EQ(listing.line_count(), 1u);
    EXPECT_EQ(page(0).substr(0, 12), field("MAIN:") + "\n");
    EXPECT_EQ(page(0).find("B:"), std::string::npos);
}

// A page that cannot be written is left out whole (no cut page under its
// name) and gives error 46; the pages written whole stay.
TEST_F(CallingStructure, PageThatCannotBeWrittenIsLeftOutWithError46) {
    settings.print_columns = 11;
    fake.fail_write.insert("PROG.P01");
    listing.walk_root(proc("MAIN:"));
    callee(listing, proc("A:"), 1, false, true);
    listing.close();
    EXPECT_EQ(fake.out, "Error: Could not write file 'PROG.P01'\n");
    EXPECT_EQ(diag.error_count, 1u);
    EXPECT_EQ(fake.file_names(), (std::vector<std::string>{"PROG.P00", "PROG.P02"}));
}

// The walk tells the listing of each line: MAIN: calls A: and itself; A:
// calls MAIN: and B:. The calls back into MAIN: are drawn in brackets and
// not followed. The pages are named after the first input file.
TEST_F(CallingStructure, WalkDrawsRecursiveCallsWithoutEnteringThem) {
    Procedure* main = proc("MAIN:");
    Procedure* a = proc("A:");
    Procedure* b = proc("B:");
    call(main, a, 2);
    call(main, main, 3);
    call(a, main, 4);
    call(a, b, 5);
    settings.input_files = {"prog.oll"};
    settings.start_procedures = {"MAIN"};
    const ReportBaseNames names = rpt_base_names(settings);
    EXPECT_EQ(names[0], "PROG");
    listing.reset(names[0]);
    chk_walk_all(program, &listing);
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(b->reached, 1);
    EXPECT_EQ(page(0), field("MAIN:") + "\n" +                     //
                           FIRST + field("A:") + "\n" +            //
                           VERTICAL + FIRST + "[MAIN:    ]\n" +    //
                           VERTICAL + LAST + field("B:") + "\n" +  //
                           LAST + "[MAIN:    ]\n");
}

}  // namespace
}  // namespace zs
