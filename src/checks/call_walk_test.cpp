#include "checks/call_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/checks_fixture.h"
#include "model/model.h"
#include "options/settings.h"

namespace zs {
namespace {

using chk_test::ChecksTest;

// Every line of the tree the walk tells of, as "NAME@DEPTH" with "*" for a
// recursive callee and "." for the last callee of its caller; roots at 0.
class TreeRecorder : public WalkListener {
  public:
    void walk_root(const Procedure* procedure) override {
        lines.push_back(std::string(procedure->name) + "@0");
    }
    void walk_callee(const Procedure* callee, std::string_view name, std::int32_t depth,
                     bool recursive, bool last) override {
        EXPECT_EQ(name, callee->name);
        lines.push_back(std::string(name) + "@" + std::to_string(depth) + (recursive ? "*" : "") +
                        (last ? "." : ""));
    }
    std::vector<std::string> lines;
};

class CallWalkTest : public ChecksTest {
  protected:
    // Walks from the starting procedures with the calling structure on;
    // the console of the walk. The tree is left in `tree`.
    std::string walk(std::vector<std::string> starts) {
        settings.start_procedures = std::move(starts);
        settings.calling_structure = 1;
        tree = TreeRecorder{};
        const std::size_t mark = fake.out.size();
        chk_walk_all(program, &tree);
        return console_since(mark);
    }
    TreeRecorder tree;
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
    EXPECT_EQ(walk({"MAIN"}), "");
    EXPECT_EQ(b->reached, 1);
    EXPECT_EQ(tree.lines,
              (std::vector<std::string>{"MAIN:@0", "A:@1", "MAIN:@2*", "B:@2.", "MAIN:@1*."}));
}

// The depth of each callee is counted from its own root: after one tree
// has gone three levels down, the next root's callees are at depth 1 again,
// and nothing is told while the calling structure is off.
TEST_F(CallWalkTest, DepthsStartAgainAtEachRootAndNothingIsToldWithoutTheListing) {
    Procedure* main = proc("MAIN:");
    Procedure* a = proc("A:");
    Procedure* b = proc("B:");
    Procedure* c = proc("C:");
    call(main, a, 2);
    call(a, b, 3);
    call(b, c, 4);
    call(c, a, 5);
    EXPECT_EQ(walk({"MAIN", "B", "MAIN"}), "");
    EXPECT_EQ(tree.lines,
              (std::vector<std::string>{"MAIN:@0", "A:@1.", "B:@2.", "C:@3.", "A:@4*.",  //
                                        "B:@0", "C:@1.", "A:@2.", "B:@3*.",              //
                                        "MAIN:@0", "A:@1.", "B:@2.", "C:@3.", "A:@4*."}));

    settings.calling_structure = 0;
    chk_walk_all(program, &tree);
    EXPECT_EQ(tree.lines.size(), 14u);
}

TEST_F(CallWalkTest, UnknownStartingProcedureIsReportedAndTheOthersWalked) {
    Procedure* b = proc("B%:");
    EXPECT_EQ(walk({"main", "b%"}), "Error: Starting procedure MAIN: not found\n");
    EXPECT_EQ(b->reached, 1);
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
