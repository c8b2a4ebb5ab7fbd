#include "reports/ordered_build.h"

#include <gtest/gtest.h>

#include <string>

#include "base/diagnostics.h"
#include "model/input_lists.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "reports/popularity.h"
#include "test_support.h"

namespace zs {
namespace {

class OrderedBuild : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        mdl_create_name_arena(program);
        base_names = {"FIRST", "SECOND"};
        fake.clock = DateTime{31, 12, 2026, 23, 59};
    }

    void source(std::uint16_t list, const char* path, const char* extension, const char* alias,
                const char* procedure, std::uint32_t calls) {
        SourceFile* entry = inp_add_source(program, list, extension, path, alias);
        if (procedure == nullptr)
            return;
        Procedure* p = mdl_new_procedure(program, procedure, mdl_intern_name(program, path), 1);
        p->call_count = calls;
        entry->first_procedure = p;
    }

    ReportBaseNames base_names;
};

// Input 0 is a BLD list with a title, input 1 an OLL list without one.
// Entries with a procedure become OB3 objects; aliases lose their ':'; the
// further procedure of a file gives an empty line in input 0's file.
TEST_F(OrderedBuild, WritesEachInputsEntriesInPopularityOrder) {
    settings.input_format = INPUT_BLD;
    settings.input_files = {"FIRST", "SECOND.LST"};
    program.sources.input_names[0] = "FIRST.BLD";  // as the list reader names them
    program.sources.input_names[1] = "SECOND.LST";
    settings.output_bld_files = {"a", "out.lst"};
    program.sources.headers[0] = "MY PACK";
    source(0, "MAIN.ZEL", "ZEL", "START:", "START:", 1);
    source(0, "C:\\SRC\\SUB.ZEL", "ZEL", "", "SUB%:", 4);
    mdl_new_procedure(program, "MORE:", mdl_intern_name(program, "SUB.ZEL"), 9)->call_count = 2;
    source(0, "DATA.ODB", "ODB", "", nullptr, 0);
    source(0, "DATA.BIN", "BIN", "", nullptr, 0);
    source(1, "X.ZEL", "ZEL", "", "X:", 0);
    source(1, "NOEXT", "", "", nullptr, 0);
    source(1, "PIC.BIN", "BIN", "ALIAS", nullptr, 0);

    rpt_reports(program, base_names);

    EXPECT_EQ(fake.file_bytes("A.BLD"),
              "MY PACK\n"
              "\n"
              "! Routines ordered from input file 'FIRST.BLD'\n"
              "! Produced by ZELSCAN at 23:59 on 31/12/2026\n"
              "\n"
              "DATA\tBIN\n"
              "DATA\tODB\n"
              "C:\\SRC\\SUB\tOB3\n"
              "\n"
              "MAIN\tOB3\tSTART\n");
    EXPECT_EQ(fake.file_bytes("OUT.LST"),
              "SECOND\n"
              "\n"
              "! Routines ordered from input file 'SECOND.LST'\n"
              "! Produced by ZELSCAN at 23:59 on 31/12/2026\n"
              "\n"
              "PIC\tBIN\tALIAS\n"
              "NOEXT\n"
              "X\tOB3\n");
    EXPECT_EQ(diag.error_count, 0u);
}

TEST_F(OrderedBuild, FileThatCannotBeOpenedLeavesTheOthers) {
    settings.input_files = {"FIRST", "SECOND"};
    program.sources.input_names[0] = "FIRST.OLL";
    program.sources.input_names[1] = "SECOND.OLL";
    settings.output_bld_files = {"A", "B"};
    fake.add_directory("A.BLD");  // a directory cannot be opened for writing
    source(1, "X.ZEL", "ZEL", "", "X:", 0);
    rpt_reports(program, base_names);
    EXPECT_EQ(fake.out, "Error: Could not open file 'A.BLD'\n");
    EXPECT_EQ(diag.error_count, 1u);
    EXPECT_EQ(fake.file_bytes("B.BLD"),
              "SECOND\n\n! Routines ordered from input file 'SECOND.OLL'\n"
              "! Produced by ZELSCAN at 23:59 on 31/12/2026\n\nX\tOB3\n");
}

}  // namespace
}  // namespace zs
