#include "model/input_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "base/console_printer.h"
#include "base/diagnostics.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs {
namespace {

// Every entry as "path|extension|alias|list index|order count".
std::vector<std::string> entries(const Program& program) {
    std::vector<std::string> rows;
    for (const SourceFile* e = program.sources.first; e != nullptr; e = e->next)
        rows.push_back(e->path + "|" + e->extension + "|" + e->alias + "|" +
                       std::to_string(e->list_index) + "|" + std::to_string(e->order_count));
    return rows;
}

// A run of its own on a host, for a test that reads lists several times
// from scratch; findings go to the host's console.
using RunState = ProgramState;

class InputLists : public ProgramTest {
  protected:
    std::vector<std::string> entries() const { return zs::entries(program); }

    // Reads one input file of the given format holding `text`.
    void read(Program& run, std::int16_t format, const char* name, const std::string& text) {
        fake.add_file(name, text);
        run.settings.input_format = format;
        run.settings.input_files = {"proj"};
        inp_read_lists(run);
    }
    void read(std::int16_t format, const char* name, const std::string& text) {
        read(program, format, name, text);
    }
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
        RunState run(fake);
        fake.out.clear();
        fake.add_file(c.opened, c.text);
        run.settings.input_format = c.format;
        run.settings.input_files = {c.input};
        inp_read_lists(run.program);
        EXPECT_EQ(fake.out, "");
        EXPECT_EQ(run.settings.input_files[0], c.upper) << "upper-cased in place";
        ASSERT_NE(run.program.sources.first, nullptr);
        EXPECT_EQ(run.program.sources.first->next, nullptr);
    }
}

TEST_F(InputLists, ModulesAreTheSourceOfInputZero) {
    settings.input_format = INPUT_MODULE;
    settings.input_files = {"proj", "other.mod"};
    inp_read_lists(program);
    EXPECT_EQ(entries(), (Rows{"PROJ.ZEL|ZEL||0|10", "OTHER.MOD|ZEL||0|10"}));
    EXPECT_EQ(fake.out, "") << "modules are not opened here";

    RunState ppo(fake);
    ppo.settings.input_format = INPUT_MODULE;
    ppo.settings.source_kind = SOURCE_PPO;
    ppo.settings.input_files = {"proj"};
    inp_read_lists(ppo.program);
    EXPECT_EQ(zs::entries(ppo.program), Rows{"PROJ.PPO|PPO||0|10"});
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
    EXPECT_EQ(settings.rigorous_globals, 1);
    EXPECT_EQ(settings.start_procedures, std::vector<std::string>{"MAIN"});
    // The existence of entries is not tested; the order count is the
    // threshold in force when the entry is made.
    EXPECT_EQ(entries(),
              (Rows{"MAIN.ZEL|ZEL||0|10", "C:\\SRC\\SUB.ZEL|ZEL||0|10", "UTIL.ZEL|ZEL||0|99",
                    "DATA.BIN|BIN||0|30000", "C:\\SRC\\X.ODB|ODB||0|99"}));
}

// A NUL byte would hide the rest of an entry or a flag line: such a line
// is error 47 and adds nothing; a NUL in a comment goes with the comment.
TEST_F(InputLists, NulBytesInListLinesAreErrors) {
    using namespace std::string_literals;
    read(INPUT_OLL, "PROJ.OLL",
         "A.ZEL\n"
         "B.ZEL\0C.ZEL\n"
         "ZS: -rMAIN\0 -g\n"
         "\0\n"
         "D.ZEL /* \0 */\n"s);
    EXPECT_EQ(fake.out,
              "Error PROJ.OLL 2: Unexpected NUL character in line\n"
              "Error PROJ.OLL 3: Unexpected NUL character in line\n"
              "Error PROJ.OLL 4: Unexpected NUL character in line\n");
    EXPECT_TRUE(settings.start_procedures.empty());
    EXPECT_EQ(entries(), (Rows{"A.ZEL|ZEL||0|10", "D.ZEL|ZEL||0|10"}));

    RunState bld(fake);
    fake.out.clear();
    read(bld.program, INPUT_BLD, "PROJ.BLD",
         "HEAD\0ER\n"
         "DATA BIN\n"
         "MORE\0 BIN\n"
         "TABLE ODB ! \0\n"s);
    EXPECT_EQ(fake.out,
              "Error PROJ.BLD 1: Unexpected NUL character in line\n"
              "Error PROJ.BLD 3: Unexpected NUL character in line\n");
    EXPECT_EQ(bld.program.sources.headers[0], "HEAD");
    EXPECT_EQ(zs::entries(bld.program), (Rows{"DATA.BIN|BIN||0|30000", "TABLE.ODB|ODB||0|10"}));
}

TEST_F(InputLists, ListThatCannotBeOpenedIsSkipped) {
    fake.add_file("TWO.OLL", "TWO.ZEL\n");
    settings.input_files = {"ONE", "TWO"};
    inp_read_lists(program);
    EXPECT_EQ(diag.error_count, 1u);
    EXPECT_NE(fake.out.find("Could not open file 'ONE.OLL'"), std::string::npos) << fake.out;
    EXPECT_EQ(entries(), Rows{"TWO.ZEL|ZEL||1|10"});
}

TEST_F(InputLists, FlagLineAddsASecondInputReadInItsOwnFormat) {
    fake.add_file("OTHER.BLD", "MY PACK\nDATA BIN\n");
    read(INPUT_OLL, "PROJ.OLL", "MAIN.ZEL\nZS: other -ibld\n");

    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(settings.input_files, (std::vector<std::string>{"PROJ", "OTHER"}));
    EXPECT_EQ(entries(), (Rows{"MAIN.ZEL|ZEL||0|10", "DATA.BIN|BIN||1|30000"}));
    EXPECT_EQ(program.sources.headers[0], "");
    EXPECT_EQ(program.sources.headers[1], "MY PACK");
    // Each input is named as it was read, in the format in force then.
    EXPECT_EQ(program.sources.input_names[0], "PROJ.OLL");
    EXPECT_EQ(program.sources.input_names[1], "OTHER.BLD");
    // And the run knows every file it read.
    EXPECT_EQ(program.read_paths, (std::unordered_set<std::string>{"PROJ.OLL", "OTHER.BLD"}));
}

// A list from elsewhere must not make the run write outside the current
// folder: a -b name from a flag line with a folder, a drive or ".." is
// refused (and dropped); the command line's names are the user's own.
TEST_F(InputLists, FlagLineOutputNamesStayInTheCurrentFolder) {
    settings.output_bld_files = {"..\\MINE"};
    read(INPUT_OLL, "PROJ.OLL", "ZS: -bOUT.LST\nMAIN.ZEL\n");
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(settings.output_bld_files, (std::vector<std::string>{"..\\MINE", "OUT.LST"}));

    for (const char* name : {"../victim/notes.txt", "C:OUT", "SUB\\OUT", "..", "/ROOT"}) {
        SCOPED_TRACE(name);
        RunState run(fake);
        fake.out.clear();
        fake.add_file("MORE.OLL", std::string("ZS: -b") + name + " -bOK -p+\nMAIN.ZEL\n");
        run.settings.input_files = {"MORE"};
        inp_read_lists(run.program);
        EXPECT_EQ(fake.out, std::string("Error: Output file '") + name +
                                "' from a list must be in the current folder\n");
        EXPECT_EQ(run.diag.error_count, 1u);
        EXPECT_EQ(run.settings.output_bld_files, std::vector<std::string>{"OK"});
        EXPECT_EQ(run.settings.popularity_listing, 1) << "the rest of the line takes effect";
        EXPECT_EQ(zs::entries(run.program), Rows{"MAIN.ZEL|ZEL||0|10"});
    }
}

TEST(InputListNames, LocalOutputNames) {
    for (const char* name : {"OUT", "OUT.BLD", "out.lst", ".HIDDEN", "A.B.C"})
        EXPECT_TRUE(inp_is_local_output_name(name)) << name;
    for (const char* name :
         {"..", "..\\X", "A..B", "SUB\\OUT", "SUB/OUT", "/OUT", "\\OUT", "C:OUT", "C:\\OUT"})
        EXPECT_FALSE(inp_is_local_output_name(name)) << name;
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
    RunState oll(fake);
    fake.out.clear();
    read(oll.program, INPUT_OLL, "PROJ.OLL", "SRC\\A_LONG_PROCEDURE_NAME.ZEL\nABCDEFGHI.ZEL\n");
    EXPECT_EQ(fake.out, "Error PROJ.OLL 1: No extension given for file 'A_LONG_PROCED'\n");
    EXPECT_EQ(zs::entries(oll.program), Rows{"ABCDEFGHI.ZEL|ZEL||0|10"});

    // A BLD name beyond 13 characters is held whole.
    RunState bld(fake);
    fake.out.clear();
    fake.add_file("LONGFILENAME.ZEL", "");
    read(bld.program, INPUT_BLD, "PROJ.BLD", "HEADER\nLONGFILENAME OB3 ALIAS\n");
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(zs::entries(bld.program), Rows{"LONGFILENAME.ZEL|ZEL|ALIAS|0|10"});
}

TEST_F(InputLists, BldEntries) {
    fake.add_file("MAIN.ZEL", "");
    fake.add_file("RUN.ZEL", "");
    fake.add_file("SRC\\SUB.ZEL", "");
    fake.add_file("lib\\UTIL.ZEL", "");
    settings.source_paths = {"Other", "lib"};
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

    EXPECT_EQ(program.sources.headers[0], "  MAIN OB3 START   ! THE HEADER IS NEVER AN ENTRY");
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
    settings.source_kind = SOURCE_PPO;
    read(INPUT_BLD, "PROJ.BLD", "HEADER\nMAIN OB3\nSUB OB3\n");
    EXPECT_EQ(fake.out, "Error PROJ.BLD 3: Could not open file 'SUB.PPO'\n");
    EXPECT_EQ(entries(), Rows{"MAIN.PPO|PPO||0|10"});
}

TEST_F(InputLists, EntriesAreAppendedAtTheEndAfterOthersRelinkTheList) {
    inp_add_source(program, 0, "ZEL", "A.ZEL", "");
    // The report phase puts entries at the front and re-links the list.
    SourceFile* front = program.sources.new_entry();
    front->path = "FRONT.ZEL";
    front->next = program.sources.first;
    program.sources.first = front;
    inp_add_source(program, 1, "ZELLY", "B.ZEL", "ALIAS_OF_FOURTEEN");
    EXPECT_EQ(entries(),
              (Rows{"FRONT.ZEL|||0|0", "A.ZEL|ZEL||0|10", "B.ZEL|ZELL|ALIAS_OF_FOUR|1|10"}));
}

TEST_F(InputLists, OnlyZelAndPpoEntriesAreSource) {
    EXPECT_TRUE(inp_is_source(inp_add_source(program, 0, "zel", "a.zel", "")));
    EXPECT_TRUE(inp_is_source(inp_add_source(program, 0, "PpO", "B.PPO", "")));
    EXPECT_FALSE(inp_is_source(inp_add_source(program, 0, "ZELL", "C.ZELL", "")));
    EXPECT_FALSE(inp_is_source(inp_add_source(program, 0, "OB3", "D.OB3", "")));
}

TEST_F(InputLists, ExhaustedMemoryEndsTheRun) {
    fake.fail_allocation_at(1);
    EXPECT_THROW(inp_add_source(program, 0, "ZEL", "A.ZEL", ""), FatalError) << "the run goes on";
    EXPECT_EQ(fake.out, "Error: Insufficent memory to continue\n\n");
    EXPECT_EQ(program.sources.first, nullptr);
}

}  // namespace
}  // namespace zs
