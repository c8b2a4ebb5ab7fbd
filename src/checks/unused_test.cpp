#include "checks/unused.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/checks_fixture.h"
#include "model/model.h"
#include "options/settings.h"

namespace zs {
namespace {

using chk_test::ChecksTest;

class UnusedTest : public ChecksTest {};

TEST_F(UnusedTest, ProceduresNewestFirstEachWithItsUnusedGlobals) {
    // Oldest first: MAIN: (a starting procedure nothing calls), LOST: (never
    // called), ORPHAN: (called only by LOST:), SELF: (calls only itself),
    // USED: (called and reached).
    Procedure* main = proc("MAIN:", 1, "MAIN.ZEL");
    Variable* g = global(main, "G%", 2, "MAIN.ZEL");
    global(main, "H$", 3, "INC.H");
    global(main, "K", 4, "MAIN.ZEL");
    Procedure* lost = proc("LOST:", 1, "LOST.ZEL");
    Procedure* orphan = proc("ORPHAN:", 1, "ORPHAN.ZEL");
    Procedure* self = proc("SELF:", 1, "SELF.ZEL");
    Procedure* used = proc("USED:", 1, "USED.ZEL");
    Variable* dup = global(used, "G%", 5, "USED.ZEL");
    global(used, "J&", 6, "USED.ZEL");
    g->type |= TYPE_USED;
    dup->type = TYPE_DISCARDED;
    mdl_find_variable("K", main->globals)->type |= TYPE_USED | TYPE_ARRAY;
    main->reached = 1;
    used->reached = 1;
    used->call_count = 1;
    orphan->call_count = 1;
    self->call_count = 1;
    lost->call_count = 0;
    call(main, used, 3);
    use(used, g, 9);
    settings.start_procedures = {"main"};

    chk_unused_warnings(program);
    EXPECT_EQ(fake.out,
              "Warning USED.ZEL 6: Global J& declared in procedure USED: but never used\n"
              "Warning SELF.ZEL 1: Procedure SELF: declared but never reached\n"
              "Warning ORPHAN.ZEL 1: Procedure ORPHAN: declared but never reached\n"
              "Warning LOST.ZEL 1: Procedure LOST: declared but never called\n"
              "Warning INC.H 3: Global H$ declared in procedure MAIN: but never used\n");
    for (Procedure* p = program.model.procedure_list; p != nullptr; p = p->next) {
        EXPECT_EQ(p->declarations_arena, nullptr) << p->name;
        EXPECT_EQ(p->parameters, nullptr);
        EXPECT_EQ(p->globals, nullptr);
        EXPECT_EQ(p->calls, nullptr);
        EXPECT_EQ(p->global_uses, nullptr);
    }
    EXPECT_STREQ(main->name, "MAIN:");
    EXPECT_EQ(used->call_count, 1u);
}

TEST_F(UnusedTest, StartProcedureNamesMatchInUpperCaseWithTheirColon) {
    Procedure* calc = proc("CALC%:");
    struct Case {
        std::vector<std::string> starts;
        bool expected;
    } cases[] = {
        {{"calc%"}, true}, {{"MAIN", "Calc%"}, true}, {{"CALC"}, false}, {{"CALC%:"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        settings.start_procedures = c.starts;
        EXPECT_EQ(chk_is_start_procedure(settings, calc), c.expected)
            << (c.starts.empty() ? "" : c.starts.back());
    }
}

}  // namespace
}  // namespace zs
