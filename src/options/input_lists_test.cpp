#include "options/input_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "options/settings.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

class InputLists : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    void reset() {
        inp_reset();
        diag_reset();
        settings_reset();
    }

    // Every entry as "path|extension|alias|list index|order count".
    static std::vector<std::string> entries() {
        std::vector<std::string> rows;
        for (const SourceFile* e = source_files; e != nullptr; e = e->next)
            rows.push_back(e->path + "|" + e->extension + "|" + e->alias + "|" +
                           std::to_string(e->list_index) + "|" + std::to_string(e->order_count));
        return rows;
    }

    // Reads one input file of the given format holding `text`.
    void read(std::int16_t format, const char* name, const std::string& text) {
        fake.add_file(name, text);
        input_format = format;
        input_files = {"proj"};
        inp_read_lists();
    }

    FakeHost fake;
    ScopedHost scope{&fake};
};

using Rows = std::vector<std::string>;

TEST_F(InputLists, InputNamesGetTheDefaultExtensionOfTheirFormat) {
    struct Case {
        std::int16_t format;
        const char* input;
        const char* upper;
        const char* opened;
        const char* text;
    };
    const Case cases[] = {
        {INPUT_OLL, "proj", "PROJ", "PROJ.OLL", "MAIN.ZEL\n"},
        {INPUT_BLD, "proj", "PROJ", "PROJ.BLD", "HEADER\nDATA BIN\n"},
        {INPUT_OLL, "proj.lst", "PROJ.LST", "PROJ.LST", "MAIN.ZEL\n"},
        {INPUT_BLD, "proj.lst", "PROJ.LST", "PROJ.LST", "HEADER\nDATA BIN\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        reset();
        fake.out.clear();
        fake.add_file(c.opened, c.text);
        input_format = c.format;
        input_files = {c.input};
        inp_read_lists();
        EXPECT_EQ(fake.out, "");
        EXPECT_EQ(input_files[0], c.upper) << "upper-cased in place";
        ASSERT_NE(source_files, nullptr);
        EXPECT_EQ(source_files->next, nullptr);
    }
}

TEST_F(InputLists, ModulesAreTheSourceOfInputZero) {
    input_format = INPUT_MODULE;
    input_files = {"proj", "other.mod"};
    inp_read_lists();
    EXPECT_EQ(entries(), (Rows{"PROJ.ZEL|ZEL||0|10", "OTHER.MOD|ZEL||0|10"}));
    EXPECT_EQ(fake.out, "") << "modules are not opened here";

    reset();
    input_format = INPUT_MODULE;
    source_kind = SOURCE_PPO;
    input_files = {"proj"};
    inp_read_lists();
    EXPECT_EQ(entries(), Rows{"PROJ.PPO|PPO||0|10"});
}

TEST_F(InputLists, OllEntriesAndFlagLines) {
    read(INPUT_OLL, "PROJ.OLL",
         "  main.zel\n"
         "C:\\SRC\\SUB.ZEL   \n"
         "zs: -g -rMAIN\n"
         "ZS:?\n"
         "NOEXT\n"
         "ZS: -T99\n"
         "#define UTIL util.zel\n"
         "UTIL\n"
         "DATA.BIN\n"
         "c:\\src\\x.odb /* comment */\n");

    EXPECT_EQ(fake.out, "Error PROJ.OLL 5: No extension given for file 'NOEXT'\n");
    EXPECT_EQ(rigorous_globals, 1);
    EXPECT_EQ(start_procedures, std::vector<std::string>{"MAIN"});
    // The existence of entries is not tested; the order count is the
    // threshold in force when the entry is made.
    EXPECT_EQ(entries(),
              (Rows{"MAIN.ZEL|ZEL||0|10", "C:\\SRC\\SUB.ZEL|ZEL||0|10", "UTIL.ZEL|ZEL||0|99",
                    "DATA.BIN|BIN||0|30000", "C:\\SRC\\X.ODB|ODB||0|99"}));
}

TEST_F(InputLists, ListThatCannotBeOpenedIsSkipped) {
    fake.add_file("TWO.OLL", "TWO.ZEL\n");
    input_files = {"ONE", "TWO"};
    inp_read_lists();
    EXPECT_EQ(error_count, 1u);
    EXPECT_NE(fake.out.find("Could not open file 'ONE.OLL'"), std::string::npos) << fake.out;
    EXPECT_EQ(entries(), Rows{"TWO.ZEL|ZEL||1|10"});
}

TEST_F(InputLists, FlagLineAddsASecondInputReadInItsOwnFormat) {
    fake.add_file("OTHER.BLD", "MY PACK\nDATA BIN\n");
    read(INPUT_OLL, "PROJ.OLL", "MAIN.ZEL\nZS: other -ibld\n");

    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(input_files, (std::vector<std::string>{"PROJ", "OTHER"}));
    EXPECT_EQ(entries(), (Rows{"MAIN.ZEL|ZEL||0|10", "DATA.BIN|BIN||1|30000"}));
    EXPECT_EQ(list_headers[0], "");
    EXPECT_EQ(list_headers[1], "MY PACK");
}

TEST_F(InputLists, OllWildcardsAddNormalFilesWithADot) {
    fake.add_file("PROCS\\B.ZEL", "");
    fake.add_file("PROCS\\A.ZEL", "");
    fake.add_file("PROCS\\NODOT", "");
    fake.add_file("PROCS\\HIDDEN.ZEL", "", ATTR_HIDDEN);
    fake.add_file("PROCS\\SYSTEM.ZEL", "", ATTR_SYSTEM);
    fake.add_directory("PROCS\\SUB.ZEL");
    read(INPUT_OLL, "PROJ.OLL", "procs\\*.zel\nPROCS\\NODOT*\nNONE\\?.ZEL\n");

    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(entries(), (Rows{"PROCS\\A.ZEL|ZEL||0|10", "PROCS\\B.ZEL|ZEL||0|10"}));
}

TEST_F(InputLists, LongNamesAreHeldWhole) {
    const std::string dir(120, 'D');
    read(INPUT_OLL, "PROJ.OLL", dir + "\\MAIN.ZEL\n");
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(entries(), Rows{dir + "\\MAIN.ZEL|ZEL||0|10"});

    // An OLL name part is a 13-character file name: a dot beyond it is not
    // seen, and the message names the name as cut.
    reset();
    fake.out.clear();
    read(INPUT_OLL, "PROJ.OLL", "SRC\\A_LONG_PROCEDURE_NAME.ZEL\nABCDEFGHI.ZEL\n");
    EXPECT_EQ(fake.out, "Error PROJ.OLL 1: No extension given for file 'A_LONG_PROCED'\n");
    EXPECT_EQ(entries(), Rows{"ABCDEFGHI.ZEL|ZEL||0|10"});

    // A BLD name beyond 13 characters is held whole.
    reset();
    fake.out.clear();
    fake.add_file("LONGFILENAME.ZEL", "");
    read(INPUT_BLD, "PROJ.BLD", "HEADER\nLONGFILENAME OB3 ALIAS\n");
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(entries(), Rows{"LONGFILENAME.ZEL|ZEL|ALIAS|0|10"});
}

TEST_F(InputLists, BldEntries) {
    fake.add_file("MAIN.ZEL", "");
    fake.add_file("RUN.ZEL", "");
    fake.add_file("SRC\\SUB.ZEL", "");
    fake.add_file("lib\\UTIL.ZEL", "");
    source_paths = {"Other", "lib"};
    read(INPUT_BLD, "PROJ.BLD",
         "  main ob3 start   ! the header is never an entry\n"
         "MAIN OB3 START ! the program\n"
         "! only a comment\n"
         "SRC\\SUB ZEL\n"
         "UTIL OB3 AVERYLONGALIASNAME\n"
         "DATA BIN\n"
         "TABLE ODB\n"
         "GONE ZEL\n"
         "NOEXT\n"
         "RUN ZELX\n");

    EXPECT_EQ(list_headers[0], "  MAIN OB3 START   ! THE HEADER IS NEVER AN ENTRY");
    EXPECT_EQ(fake.out,
              "Error PROJ.BLD 8: Could not open file 'GONE.ZEL'\n"
              "Error PROJ.BLD 9: No extension given for file 'NOEXT.'\n");
    // A -d directory keeps its case; the alias is cut to 13; a word longer
    // than its field runs on into the next one.
    EXPECT_EQ(entries(), (Rows{"MAIN.ZEL|ZEL|START|0|10", "SRC\\SUB.ZEL|ZEL||0|10",
                               "lib\\UTIL.ZEL|ZEL|AVERYLONGALIA|0|10", "DATA.BIN|BIN||0|30000",
                               "TABLE.ODB|ODB||0|10", "RUN.ZEL|ZEL|X|0|10"}));
}

TEST_F(InputLists, BldObjectsStandForTheChosenSourceKind) {
    fake.add_file("MAIN.ZEL", "");
    fake.add_file("MAIN.PPO", "");
    source_kind = SOURCE_PPO;
    read(INPUT_BLD, "PROJ.BLD", "HEADER\nMAIN OB3\nSUB OB3\n");
    EXPECT_EQ(fake.out, "Error PROJ.BLD 3: Could not open file 'SUB.PPO'\n");
    EXPECT_EQ(entries(), Rows{"MAIN.PPO|PPO||0|10"});
}

TEST_F(InputLists, EntriesAreAppendedAtTheEndAfterOthersRelinkTheList) {
    inp_add_source(0, "ZEL", "A.ZEL", "");
    // The report phase puts entries at the front and re-links the list.
    SourceFile* front = inp_new_source();
    front->path = "FRONT.ZEL";
    front->next = source_files;
    source_files = front;
    inp_add_source(1, "ZELLY", "B.ZEL", "ALIAS_OF_FOURTEEN");
    EXPECT_EQ(entries(),
              (Rows{"FRONT.ZEL|||0|0", "A.ZEL|ZEL||0|10", "B.ZEL|ZELL|ALIAS_OF_FOUR|1|10"}));
}

TEST_F(InputLists, OnlyZelAndPpoEntriesAreSource) {
    EXPECT_TRUE(inp_is_source(inp_add_source(0, "zel", "a.zel", "")));
    EXPECT_TRUE(inp_is_source(inp_add_source(0, "PpO", "B.PPO", "")));
    EXPECT_FALSE(inp_is_source(inp_add_source(0, "ZELL", "C.ZELL", "")));
    EXPECT_FALSE(inp_is_source(inp_add_source(0, "OB3", "D.OB3", "")));
}

TEST_F(InputLists, ExhaustedMemoryEndsTheRun) {
    fake.fail_allocation_at(1);
    try {
        inp_add_source(0, "ZEL", "A.ZEL", "");
        ADD_FAILURE() << "the run goes on";
    } catch (const ExitRequest& exit) {
        EXPECT_EQ(exit.status, 2);
    }
    EXPECT_EQ(fake.out, "Error: Insufficent memory to continue\n\n");
    EXPECT_EQ(source_files, nullptr);
}

}  // namespace
}  // namespace zs
