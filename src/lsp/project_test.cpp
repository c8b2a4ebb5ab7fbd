// A folder's program: zelscan.args, else its one list; the procedures that
// start a program whose flags name none.
#include "lsp/project.h"

#include <gtest/gtest.h>

#include "platform/fake_host.h"

namespace zs {
namespace {

using Words = std::vector<std::string>;

TEST(Project, AnArgumentsFileComesFirstLessTheOptionsThatWriteElsewhere) {
    FakeHost fake;
    fake.add_file("zelscan.args",
                  "# stock keeper\r\nDEMO\r\n-rMAIN\r\n--ignore=ZS101\r\n--format=gcc\r\n"
                  "--xref=x.json\r\n-lTOOLS\r\n");
    fake.add_file("DEMO.OLL", "MAIN.ZEL\r\n");
    const Project p = lsp_find_project(fake);
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.file, "zelscan.args");
    EXPECT_EQ(p.args, (Words{"DEMO", "-rMAIN", "--ignore=ZS101", "-lTOOLS"}));
    EXPECT_EQ(p.dropped, (Words{"--format=gcc", "--xref=x.json"}));
    fake.fail_read.insert("zelscan.args");
    const Project unread = lsp_find_project(fake);
    EXPECT_FALSE(unread.found);
    EXPECT_TRUE(unread.tell);
    EXPECT_EQ(unread.reason, "zelscan.args could not be read");
}

TEST(Project, ElseTheFoldersOneList) {
    struct Case {
        std::vector<std::string> files;
        bool found;
        Words args;
        std::string reason;
    } cases[] = {
        {{"demo.oll", "MAIN.ZEL"}, true, {"DEMO.OLL"}, ""},
        {{"PROG.BLD", "MAIN.ZEL"}, true, {"PROG.BLD", "-ibld"}, ""},
        {{"ONE.OLL", ".HIDDEN.OLL", "SUB.OLL/X.ZEL"}, true, {"ONE.OLL"}, ""},
        {{"MAIN.ZEL"}, false, {}, "no zelscan.args and no OLL or BLD list"},
        {{"A.OLL", "B.BLD"}, false, {}, "2 lists (A.OLL, B.BLD) and no zelscan.args to choose one"},
    };
    for (const Case& c : cases) {
        FakeHost fake;
        for (const std::string& f : c.files)
            fake.add_file(f, "");
        const Project p = lsp_find_project(fake);
        EXPECT_EQ(p.found, c.found) << c.files[0];
        EXPECT_EQ(p.args, c.args) << c.files[0];
        EXPECT_EQ(p.reason, c.reason) << c.files[0];
        EXPECT_EQ(p.tell, c.files.size() == 2 && !c.found) << c.files[0];
    }
}

TEST(Project, AFileAloneIsAModule) {
    EXPECT_EQ(lsp_single_file_project("MAIN.ZEL").args, (Words{"MAIN.ZEL", "-idk"}));
    EXPECT_EQ(lsp_single_file_project("old.ppo").args, (Words{"old.ppo", "-idk", "-fppo"}));
    EXPECT_TRUE(lsp_is_source_name("/ws/s.d/main.zel"));
    EXPECT_TRUE(lsp_is_source_name("X.PPO"));
    EXPECT_FALSE(lsp_is_source_name("/ws/DEMO.OLL"));
    EXPECT_FALSE(lsp_is_source_name("/ws.zel/STOCK"));
}

TEST(Project, TheStartsAreTheProceduresNoOtherCalls) {
    XrefData x;
    for (const char* name : {"MAIN:", "SUB%:", "SELF:", "LOOPA:", "LOOPB:"})
        x.procedures.push_back({name, "", 1, false, false, 0, {}, {}, {}});
    x.extensions.push_back({"BEEP:", 0, {}});
    x.calls = {{0, 1, false, "", 1},
               {2, 2, false, "", 1},
               {3, 4, false, "", 1},
               {4, 3, false, "", 1},
               {1, 0, true, "", 2}};
    EXPECT_EQ(lsp_uncalled_procedures(x), (Words{"MAIN", "SELF"}));
}

}  // namespace
}  // namespace zs
