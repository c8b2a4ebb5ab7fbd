#include "reports/report_targets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/settings.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs {
namespace {

using Names = std::vector<std::string>;

class ReportTargets : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        settings.input_files = {"PROG"};
        base_names[0] = "PROG";
    }
    // Marks a file as read by the run, as its preprocessor would.
    void read(const std::string& path, const std::string& bytes = "") {
        fake.add_file(path, bytes);
        auto file = fake.open_read(path);
        ASSERT_TRUE(file);
        program.file_opened(*file);
    }

    ReportBaseNames base_names;
};

TEST_F(ReportTargets, AreThePagesThenEachInputsListingAndBuildFile) {
    EXPECT_EQ(rpt_report_targets(program, base_names), Names{});
    settings.calling_structure = 1;
    settings.popularity_listing = 1;
    settings.input_files = {"PROG", "two"};
    base_names[1] = "TWO";
    settings.output_bld_files = {"out", "b.lst"};
    Names expected;
    for (int page = 0; page < 16; ++page)
        expected.push_back("PROG.P" + std::string(page < 10 ? "0" : "") + std::to_string(page));
    for (const char* name : {"PROG.POP", "OUT.BLD", "TWO.POP", "B.LST"})
        expected.push_back(name);
    EXPECT_EQ(rpt_report_targets(program, base_names), expected);

    // The long options' files in the order they are written: the graph and
    // the cross-reference data after the walk, the findings file last.
    const OtherTargets others{"g.dot", "x.json", "f.sarif"};
    expected.insert(expected.begin() + 16, {"g.dot", "x.json"});
    expected.push_back("f.sarif");
    EXPECT_EQ(rpt_report_targets(program, base_names, others), expected);
}

// A report named like a file the run read is refused before anything is
// written: the list itself, a source, an include or an extension file,
// also where the name differs only in letter case (the host would replace
// that file); each target once, in the order the run would touch them.
TEST_F(ReportTargets, ThatWouldReplaceAFileReadAreRefusedWithError45) {
    settings.calling_structure = 1;
    settings.popularity_listing = 1;
    settings.output_bld_files = {"main.zel"};
    read("prog.p07");
    read("PROG.POP");
    read("MAIN.ZEL");
    read("INC\\DEFS.H");
    EXPECT_FALSE(rpt_check_targets(program, base_names));
    EXPECT_EQ(fake.out,
              "Error: Output file 'PROG.P07' is an input file\n"
              "Error: Output file 'PROG.POP' is an input file\n"
              "Error: Output file 'MAIN.ZEL' is an input file\n");
    EXPECT_EQ(diag.error_count, 3u);
    EXPECT_TRUE(fake.deleted.empty());
    EXPECT_EQ(fake.file_names(), (Names{"INC\\DEFS.H", "MAIN.ZEL", "PROG.POP", "prog.p07"}));
}

TEST_F(ReportTargets, ThatReplaceNoFileReadPass) {
    settings.calling_structure = 1;
    settings.popularity_listing = 1;
    settings.output_bld_files = {"INC\\OUT"};
    read("PROG.OLL");
    read("MAIN.ZEL");
    fake.add_file("PROG.POP", "an earlier listing");  // replaced: it was not read
    fake.add_file("INC\\OUT.BLD", "an earlier build file");
    EXPECT_TRUE(rpt_check_targets(program, base_names));
    EXPECT_EQ(fake.out, "");
}

}  // namespace
}  // namespace zs
