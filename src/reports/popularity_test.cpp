#include "reports/popularity.h"

#include <gtest/gtest.h>

#include <string>

#include "base/diagnostics.h"
#include "model/input_lists.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs {
namespace {

class Popularity : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        mdl_create_name_arena(program);
        settings.input_files = {"PROG"};
        program.sources.input_names[0] = "PROG.OLL";  // as the list reader names it
        base_names[0] = "PROG";
        fake.clock = DateTime{1, 2, 2027, 9, 5};
    }

    // A source entry of input `list` whose first procedure is `name` with
    // `calls` calls; more procedures of the same file follow with `also`.
    SourceFile* source(const char* path, const char* extension, const char* name,
                       std::uint32_t calls, std::uint16_t list = 0) {
        SourceFile* entry = inp_add_source(program, list, extension, path, "");
        if (name != nullptr)
            entry->first_procedure = also(name, path, calls);
        return entry;
    }
    Procedure* also(const char* name, const char* file, std::uint32_t calls) {
        Procedure* p = mdl_new_procedure(program, name, mdl_intern_name(program, file), 1);
        p->call_count = calls;
        return p;
    }
    std::string order() const {
        std::string paths;
        for (const SourceFile* e = program.sources.first; e != nullptr; e = e->next) {
            paths += (e->first_procedure != nullptr ? e->first_procedure->name : e->path.c_str());
            paths += ' ';
        }
        return paths;
    }

    ReportBaseNames base_names;
};

// Ties keep their order (also a procedure at 10 calls beside an ODB file
// at the default 10); BIN files lead; further procedures of a file get an
// entry of their own at the front; order counts hold the low 16 bits of a
// call count and compare as signed 16-bit numbers, but rows show the count.
TEST_F(Popularity, OrdersEntriesAndWritesTheListing) {
    settings.popularity_listing = 1;
    source("MAIN.ZEL", "ZEL", "MAIN:", 0);
    source("A.ZEL", "ZEL", "A:", 3);
    source("B.ZEL", "ZEL", "B:", 3);
    also("B2%:", "B.ZEL", 3);
    source("X.ODB", "ODB", nullptr, 0);
    source("T.ZEL", "ZEL", "T$:", 10);
    source("DATA.BIN", "BIN", nullptr, 0);
    source("LONG.ZEL", "ZEL", "LONGNAMEABCD%:", 1);
    source("LOTS.ZEL", "ZEL", "LOTS:", 65537);
    source("BIG.ZEL", "ZEL", "BIG:", 40000);

    rpt_reports(program, base_names);

    EXPECT_EQ(order(), "DATA.BIN X.ODB T$: B2%: A: B: LONGNAMEABCD%: LOTS: MAIN: BIG: ");
    EXPECT_EQ(fake.file_bytes("PROG.POP"),
              "Popularity listing for routines given in input file 'PROG.OLL'\n"
              "Produced by ZELSCAN at 09:05 on 01/02/2027\n"
              "\n"
              "  Routine:     Used:    File Name:\n"
              "\n"
              "  T$:            10     T.ZEL\n"
              "  B2%:            3     B.ZEL\n"
              "  A:              3     A.ZEL\n"
              "  B:              3     B.ZEL\n"
              "  LONGNAMEABCD%:      1     LONG.ZEL\n"
              "  LOTS:        65537     LOTS.ZEL\n"
              "  MAIN:           0     MAIN.ZEL\n"
              "  BIG:         40000     BIG.ZEL\n");
    EXPECT_FALSE(fake.file_exists("PROG.BLD"));
    EXPECT_EQ(diag.error_count, 0u);
}

// Enough equal counts that an unstable sort would be seen to move them.
TEST_F(Popularity, ManyTiesKeepTheirOrder) {
    settings.output_bld_files = {"OUT"};
    std::string expected[3];
    for (int i = 0; i < 60; ++i) {
        const std::string name = "P" + std::to_string(i) + ":";
        source((name + ".ZEL").c_str(), "ZEL", name.c_str(), static_cast<std::uint32_t>(i % 3));
        expected[2 - i % 3] += name + " ";
    }
    rpt_reports(program, base_names);
    EXPECT_EQ(order(), expected[0] + expected[1] + expected[2]);
}

TEST_F(Popularity, NothingWithoutListingOrBuildFiles) {
    source("A.ZEL", "ZEL", "A:", 1);
    source("B.ZEL", "ZEL", "B:", 5);
    rpt_reports(program, base_names);
    EXPECT_EQ(order(), "A: B: ");
    EXPECT_FALSE(fake.file_exists("PROG.POP"));
}

// Each input has its own listing of its own entries; entries made for
// further procedures belong to input 0.
TEST_F(Popularity, ListingPerInputFile) {
    settings.popularity_listing = 1;
    settings.input_format = INPUT_MODULE;
    settings.source_kind = SOURCE_PPO;
    settings.input_files = {"ONE", "two.x"};
    program.sources.input_names[0] = "ONE.PPO";
    program.sources.input_names[1] = "TWO.X";
    base_names[1] = "TWO";
    source("ONE.PPO", "PPO", "P:", 2);
    also("Q:", "ONE.PPO", 7);
    source("TWO.X", "X", "R:", 4, 1);

    rpt_reports(program, base_names);

    const std::string heading = "\n  Routine:     Used:    File Name:\n\n";
    EXPECT_EQ(fake.file_bytes("PROG.POP"),
              "Popularity listing for routines given in input file 'ONE.PPO'\n"
              "Produced by ZELSCAN at 09:05 on 01/02/2027\n" +
                  heading +
                  "  Q:              7     ONE.PPO\n"
                  "  P:              2     ONE.PPO\n");
    EXPECT_EQ(fake.file_bytes("TWO.POP"),
              "Popularity listing for routines given in input file 'TWO.X'\n"
              "Produced by ZELSCAN at 09:05 on 01/02/2027\n" +
                  heading + "  R:              4     TWO.X\n");
}

TEST_F(Popularity, ListingThatCannotBeOpenedLeavesTheBuildFile) {
    settings.popularity_listing = 1;
    settings.output_bld_files = {"OUT"};
    fake.add_directory("PROG.POP");  // a directory cannot be opened for writing
    source("A.ZEL", "ZEL", "A:", 1);
    rpt_reports(program, base_names);
    EXPECT_EQ(fake.out, "Error: Could not open file 'PROG.POP'\n");
    EXPECT_EQ(diag.error_count, 1u);
    EXPECT_TRUE(fake.file_exists("OUT.BLD"));
}

// A report that cannot be written gives error 46 and leaves the old file
// of its name as it was; the other report is still written.
TEST_F(Popularity, ReportsThatCannotBeWrittenLeaveTheOldFiles) {
    settings.popularity_listing = 1;
    settings.output_bld_files = {"OUT"};
    fake.add_file("PROG.POP", "old listing");
    fake.fail_close.insert("PROG.POP");
    source("A.ZEL", "ZEL", "A:", 1);
    rpt_reports(program, base_names);
    EXPECT_EQ(fake.out, "Error: Could not write file 'PROG.POP'\n");
    EXPECT_EQ(fake.file_bytes("PROG.POP"), "old listing");
    EXPECT_TRUE(fake.file_exists("OUT.BLD"));

    ProgramState second(fake);
    fake.out.clear();
    mdl_create_name_arena(second.program);
    second.settings.input_files = {"PROG"};
    second.program.sources.input_names[0] = "PROG.OLL";
    second.settings.output_bld_files = {"out"};
    fake.fail_write.insert("OUT.BLD");
    inp_add_source(second.program, 0, "ZEL", "A.ZEL", "");
    rpt_reports(second.program, base_names);
    EXPECT_EQ(fake.out, "Error: Could not write file 'OUT.BLD'\n");
    EXPECT_EQ(second.diag.error_count, 1u);
}

// The listing names each input as it was read (a flag line of the first
// list may switch the second to another format), not by the format in
// force at the end.
TEST_F(Popularity, ListingNamesTheInputAsItWasRead) {
    settings.popularity_listing = 1;
    settings.input_format = INPUT_BLD;
    program.sources.input_names[0] = "PROG.OLL";
    source("A.ZEL", "ZEL", "A:", 1);
    rpt_reports(program, base_names);
    EXPECT_EQ(fake.file_bytes("PROG.POP").value_or("").substr(0, 63),
              "Popularity listing for routines given in input file 'PROG.OLL'\n");
}

TEST(BaseNames, AreTheUpperCaseNamePartsOfTheInputsBeforeTheFirstDot) {
    Settings settings;
    settings.input_files = {"C:\\WORK\\proj.v2.oll", "D:other"};
    const ReportBaseNames names = rpt_base_names(settings);
    EXPECT_EQ(names[0], "PROJ");
    EXPECT_EQ(names[1], "OTHER");
}

}  // namespace
}  // namespace zs

namespace zs {
namespace {

TEST(ReportStamp, SourceDateEpochGivesThatTimeInUtc) {
    FakeHost fake;
    fake.clock = DateTime{1, 2, 2027, 9, 5};
    const struct {
        const char* epoch;  // null: unset
        const char* date;
        const char* time;
    } cases[] = {
        {nullptr, "01/02/2027", "09:05"},      {"0", "01/01/1970", "00:00"},
        {"951782400", "29/02/2000", "00:00"},  // a leap day
        {"1798761599", "31/12/2026", "23:59"}, {"", "01/02/2027", "09:05"},
        {"12x", "01/02/2027", "09:05"},        {"-5", "01/02/2027", "09:05"},
        {" 5", "01/02/2027", "09:05"},
    };
    for (const auto& c : cases) {
        fake.env.erase("SOURCE_DATE_EPOCH");
        if (c.epoch != nullptr)
            fake.env["SOURCE_DATE_EPOCH"] = c.epoch;
        const ReportStamp stamp = rpt_stamp(fake);
        EXPECT_EQ(stamp.date, c.date) << (c.epoch ? c.epoch : "unset");
        EXPECT_EQ(stamp.time, c.time) << (c.epoch ? c.epoch : "unset");
    }
}

}  // namespace
}  // namespace zs
