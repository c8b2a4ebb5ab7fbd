#include "checks/call_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/checks_fixture.h"

namespace zs {
namespace {

using chk_test::ChecksTest;

class CallWalkTest : public ChecksTest {
  protected:
    std::string walk(std::vector<std::string> starts) {
        start_procedures = std::move(starts);
        const std::size_t mark = fake.out.size();
        chk_walk_all();
        EXPECT_EQ(walk_depth, 0);
        return console_since(mark);
    }
};

TEST_F(CallWalkTest, GlobalInScopeThroughTheCallerButNotFromAStartingProcedure) {
    Procedure* main = proc("MAIN:");
    Procedure* a = proc("A:");
    Variable* g = global(main, "G%");
    call(main, a, 5);
    use(a, g, 7, "A.ZEL");
    EXPECT_EQ(walk({"MAIN"}), "");
    EXPECT_EQ(walk({"main", "a"}),
              "Error A.ZEL 7: Global G% not in scope (this is a starting procedure)\n");
    EXPECT_EQ(main->reached, 1);
    EXPECT_EQ(a->reached, 1);
}

TEST_F(CallWalkTest, EveryPathIsCheckedOnItsOwnWithItsCallerAndLine) {
    // MAIN: calls A: (line 3) and B: (line 4); B: calls A: (line 12); A:
    // uses G%, which only C:, on neither path, declares.
    Procedure* c = proc("C:");
    Procedure* a = proc("A:");
    Procedure* b = proc("B:");
    Procedure* main = proc("MAIN:");
    Variable* g = global(c, "G%");
    call(main, a, 3);
    call(main, b, 4);
    call(b, a, 12);
    use(a, g, 20, "A.ZEL");
    EXPECT_EQ(walk({"MAIN"}),
              "Error A.ZEL 20: Global G% not in scope (called by MAIN: at line 3)\n"
              "Error A.ZEL 20: Global G% not in scope (called by B: at line 12)\n");
    EXPECT_EQ(c->reached, 0);
}

TEST_F(CallWalkTest, GlobalDeclaredTwiceOnThePath) {
    // MAIN: and B: both declare G% (B: twice: it still counts once); B:
    // calls A:; both use it. Uses are checked newest first.
    Procedure* main = proc("MAIN:");
    Procedure* b = proc("B:");
    Procedure* a = proc("A:");
    Variable* g = global(main, "G%");
    Variable* other = global(b, "G%");
    global(b, "G%");
    other->type = TYPE_DISCARDED;  // a discarded declaration still declares the name
    Variable* h = global(main, "H");
    call(main, b, 2);
    call(b, a, 6);
    use(b, g, 8);
    use(a, h, 9);
    use(a, g, 10);
    EXPECT_EQ(walk({"MAIN"}),
              "Error PROG.ZEL 8: Global G% in scope more than once (called by MAIN: at line 2)\n"
              "Error PROG.ZEL 10: Global G% in scope more than once (called by B: at line 6)\n");
}

TEST_F(CallWalkTest, RecursionIsListedButNotEntered) {
    // MAIN: calls A: and itself; A: calls MAIN: and B:. Drawn with -o+:
    //   MAIN:
    //     A:            (first of two callees)
    //       [MAIN:    ] (first of two, recursive)
    //       B:          (last)
    //     [MAIN:    ]   (last)
    Procedure* main = proc("MAIN:");
    Procedure* a = proc("A:");
    Procedure* b = proc("B:");
    call(main, a, 2);
    call(main, main, 3);
    call(a, main, 4);
    call(a, b, 5);
    input_files = {"prog.oll"};
    calling_structure = 1;
    EXPECT_EQ(walk({"MAIN"}), "");
    EXPECT_EQ(report_base_names[0], "PROG");
    EXPECT_EQ(b->reached, 1);
    const std::string first = "  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4";
    const std::string middle = std::string(11, ' ') + "\xC3\xC4";
    const std::string last = std::string(11, ' ') + "\xC0\xC4";
    const std::string outer = std::string(11, ' ') + "\xB3 ";
    EXPECT_EQ(fake.file_bytes("PROG.P00"),
              "MAIN:      \n" +                      //
                  first + "A:         \n" +          //
                  outer + first + "[MAIN:    ]\n" +  //
                  outer + last + "B:         \n" +   //
                  last + "[MAIN:    ]\n");
}

TEST_F(CallWalkTest, UnknownStartingProcedureIsReportedAndTheOthersWalked) {
    Procedure* b = proc("B%:");
    EXPECT_EQ(walk({"main", "b%"}), "Error: Starting procedure MAIN: not found\n");
    EXPECT_EQ(b->reached, 1);
}

TEST_F(CallWalkTest, ReportBaseNamesAreTheUpperCaseNamePartsBeforeTheFirstDot) {
    input_files = {"C:\\WORK\\proj.v2.oll", "D:other"};
    walk({"NONE"});
    EXPECT_EQ(report_base_names[0], "PROJ");
    EXPECT_EQ(report_base_names[1], "OTHER");
}

TEST_F(CallWalkTest, ChainOfAHundredThousandCallsIsWalkedToTheEnd) {
    // The root declares G%, a procedure half way down declares it again,
    // and the last one uses it: the walk must reach it with its caller on
    // a path 100,000 deep.
    constexpr int N = 100000;
    std::vector<Procedure*> chain;
    chain.reserve(N);
    for (int i = 0; i < N; ++i) {
        chain.push_back(proc("P" + std::to_string(i) + ":", i + 1));
    }
    for (int i = 0; i + 1 < N; ++i) {
        call(chain[i], chain[i + 1], i + 1);
    }
    Variable* g = global(chain[0], "G%");
    global(chain[N / 2], "G%");
    use(chain[N - 1], g, 77);
    EXPECT_EQ(walk({"P0"}),
              "Error PROG.ZEL 77: Global G% in scope more than once (called by P99998: at "
              "line 99999)\n");
    for (Procedure* p : chain) {
        ASSERT_EQ(p->reached, 1) << p->name;
    }
}

}  // namespace
}  // namespace zs
