// Navigation over a hand-built model: which declarations of a global
// stand for a name at each place, and so which uses belong together.
// MAIN: and A: both declare G%; MAIN: calls A: and B:, A: calls C:, so
// B:'s use is reached by MAIN:'s declaration only and C:'s by both.
#include "lsp/navigation.h"

#include <gtest/gtest.h>

#include "model/model.h"

namespace zs {
namespace {

XrefVariable var(const char* name, const char* file, std::int32_t line) {
    return {name, TYPE_INTEGER, false, file, line};
}

class NavigationTest : public ::testing::Test {
  protected:
    NavigationTest() {
        add("MAIN.ZEL", "MAIN:\nGLOBAL G%\nA:\nB:\nPRINT \"C\"\n");
        add("A.ZEL", "A:(P%)\nGLOBAL G%\nC:\nC::PRINT P%\n");
        add("B.ZEL", "B:\nPRINT G%\n");
        add("C.ZEL", "C:\nPRINT G%+G%\nPRINT H%\n");
        XrefData& x = program.xref;
        x.procedures = {{"MAIN:", "MAIN.ZEL", 1, true, true, 0, {}, {}, {var("G%", "MAIN.ZEL", 2)}},
                        {"A:",
                         "A.ZEL",
                         1,
                         false,
                         true,
                         1,
                         {var("P%", "A.ZEL", 1)},
                         {},
                         {var("G%", "A.ZEL", 2)}},
                        {"B:", "B.ZEL", 1, false, true, 1, {}, {}, {}},
                        {"C:", "C.ZEL", 1, false, true, 1, {}, {}, {}}};
        x.calls = {
            {0, 1, false, "MAIN.ZEL", 3}, {0, 2, false, "MAIN.ZEL", 4}, {1, 3, false, "A.ZEL", 3}};
        x.global_uses = {{2, "G%", "B.ZEL", 2, {}}, {3, "G%", "C.ZEL", 2, {}}};
    }
    void add(const char* name, const char* text) {
        program.add_file(name, std::make_shared<const std::string>(text));
    }
    const CheckedFile& file(const char* name) { return *program.file_named(name); }
    // The spans as "FILE LINE:FROM-TO", in order.
    static std::vector<std::string> shown(const std::vector<Span>& spans) {
        std::vector<std::string> out;
        for (const Span& s : spans)
            out.push_back(s.file->display() + " " + std::to_string(s.line) + ":" +
                          std::to_string(s.begin) + "-" + std::to_string(s.end));
        return out;
    }

    CheckedProgram program{"/ws"};
};

using Shown = std::vector<std::string>;

TEST_F(NavigationTest, AGlobalStandsForTheDeclarationsThatReachItsUse) {
    const Navigator nav(program);
    EXPECT_EQ(shown(nav.definition(nav.target_at(file("C.ZEL"), 1, 6))),
              (Shown{"MAIN.ZEL 1:7-9", "A.ZEL 1:7-9"}));
    EXPECT_EQ(shown(nav.definition(nav.target_at(file("B.ZEL"), 1, 7))), Shown{"MAIN.ZEL 1:7-9"});
    EXPECT_EQ(shown(nav.references(nav.target_at(file("A.ZEL"), 1, 8), false)),
              (Shown{"C.ZEL 1:6-8", "C.ZEL 1:9-11"}))
        << "what A:'s declaration reaches";
    EXPECT_EQ(shown(nav.references(nav.target_at(file("MAIN.ZEL"), 1, 8), true)),
              (Shown{"MAIN.ZEL 1:7-9", "B.ZEL 1:6-8", "C.ZEL 1:6-8", "C.ZEL 1:9-11"}));
    const Target unknown = nav.target_at(file("C.ZEL"), 2, 6);
    EXPECT_EQ(unknown.kind, Target::Kind::None) << "H% is declared nowhere";
    EXPECT_EQ(nav.hover(nav.target_at(file("C.ZEL"), 1, 6), false),
              "G%\n\nGlobal, integer, declared by MAIN: in MAIN.ZEL line 2.\n\n"
              "Global, integer, declared by A: in A.ZEL line 2.\n");
}

TEST_F(NavigationTest, CallsStringsParametersAndLabels) {
    const Navigator nav(program);
    const Target c = nav.target_at(file("A.ZEL"), 2, 0);
    ASSERT_EQ(c.kind, Target::Kind::Procedure);
    EXPECT_EQ(shown(nav.definition(c)), Shown{"C.ZEL 0:0-2"});
    EXPECT_EQ(shown(nav.references(c, true)), (Shown{"C.ZEL 0:0-2", "A.ZEL 2:0-2"}));
    EXPECT_EQ(nav.target_at(file("MAIN.ZEL"), 4, 8).name, "C:") << "a string names a procedure";
    EXPECT_EQ(nav.target_at(file("A.ZEL"), 3, 1).kind, Target::Kind::None) << "a label";
    const Target p = nav.target_at(file("A.ZEL"), 3, 10);
    ASSERT_EQ(p.kind, Target::Kind::Parameter);
    EXPECT_EQ(shown(nav.definition(p)), Shown{"A.ZEL 0:3-5"});
    EXPECT_EQ(shown(nav.references(p, false)), Shown{"A.ZEL 3:9-11"});
    EXPECT_EQ(nav.hover(nav.target_at(file("A.ZEL"), 0, 0), true),
              "```zel\nA:(P%)\n```\n\nProcedure, result float; parameters `P%` integer.\n\n"
              "Declared in `A.ZEL` line 1; called once.\n");
    std::vector<std::string> callers;
    for (const CallGroup& g : nav.calls(3, true))
        callers.push_back(program.xref.procedures[g.procedure].name + " " + shown(g.spans)[0]);
    EXPECT_EQ(callers, Shown{"A: A.ZEL 2:0-2"});
    EXPECT_EQ(nav.calls(0, false).size(), 2u);
}

}  // namespace
}  // namespace zs
