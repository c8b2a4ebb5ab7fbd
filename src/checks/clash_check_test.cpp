#include "checks/clash_check.h"

#include <gtest/gtest.h>

#include <string>

#include "base/console_printer.h"
#include "base/diagnostics.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs {
namespace {

// A hand-built model on a program of its own: procedures are created oldest
// first, so the last one made is the head of `procedure_list`.
struct ClashModel {
    ClashModel() { mdl_create_name_arena(program); }

    Procedure* procedure(const char* name, const char* file) {
        return mdl_new_procedure(program, name, mdl_intern_name(program, file), 1);
    }
    Variable* global(Procedure* p, const char* name, std::uint16_t type, const char* file,
                     std::int32_t line) {
        Variable* v = mdl_new_variable(program, p->declarations_arena, name, type,
                                       mdl_intern_name(program, file), line);
        mdl_add_global(program.model, p, v);
        return v;
    }
    Variable* local(Procedure* p, const char* name, std::uint16_t type, std::int32_t line) {
        Variable* v = mdl_new_variable(program, p->locals_arena, name, type, p->file, line);
        mdl_add_local(p, v);
        return v;
    }
    Variable* find_global(const char* name) { return mdl_find_global(program.model, name); }

    FakeHost fake;
    ProgramState state{fake};
    Settings& settings = state.settings;
    Diagnostics& diag = state.diag;
    Program& program = state.program;
};

class ClashCheck : public ::testing::Test, protected ClashModel {};

TEST_F(ClashCheck, DuplicateOfSameKindIsDiscardedSilentlyWithoutRigorousGlobals) {
    Procedure* main = procedure("MAIN:", "MAIN.ZEL");
    Variable* kept = global(main, "G%", TYPE_INTEGER, "MAIN.ZEL", 2);
    Procedure* sub = procedure("SUB:", "SUB.ZEL");
    // The used flag is not part of the comparison.
    Variable* dropped = global(sub, "G%", TYPE_INTEGER | TYPE_USED, "SUB.ZEL", 3);

    chk_global_clashes(program);

    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(diag.error_count, 0u);
    EXPECT_EQ(dropped->type, TYPE_DISCARDED);
    EXPECT_EQ(kept->type, TYPE_INTEGER);
    EXPECT_EQ(find_global("G%"), kept);
}

TEST_F(ClashCheck, ThreeDeclarationsWithRigorousGlobalsLeaveTheOldestInForce) {
    settings.rigorous_globals = 1;
    Procedure* first = procedure("A:", "A.ZEL");
    Variable* oldest = global(first, "G$", TYPE_STRING, "A.ZEL", 4);
    Procedure* second = procedure("B:", "B.ZEL");
    global(second, "G$", TYPE_STRING, "B.ZEL", 5);
    Procedure* third = procedure("C:", "C.ZEL");
    global(third, "X", TYPE_FLOAT, "C.ZEL", 2);
    global(third, "G$", TYPE_STRING, "C.ZEL", 6);

    chk_global_clashes(program);

    // Newest procedure first; each at its own declaration.
    EXPECT_EQ(fake.out,
              "Error C.ZEL 6: Duplicated global G$\n"
              "Error B.ZEL 5: Duplicated global G$\n");
    EXPECT_EQ(diag.error_count, 2u);
    EXPECT_EQ(find_global("G$"), oldest);
    EXPECT_EQ(oldest->type, TYPE_STRING);
}

TEST_F(ClashCheck, ArrayAgainstNonArrayIsAnErrorAtTheDeclarationsOwnFile) {
    Procedure* main = procedure("MAIN:", "MAIN.ZEL");
    global(main, "T%", TYPE_INTEGER | TYPE_ARRAY, "MAIN.ZEL", 2);
    // Declared in a header that SUB.ZEL includes: the message names the
    // header, whose line it is.
    Procedure* sub = procedure("SUB:", "SUB.ZEL");
    Variable* from_header = global(sub, "T%", TYPE_INTEGER, "DEFS.H", 40000);

    chk_global_clashes(program);

    EXPECT_EQ(fake.out, "Error DEFS.H 40000: Global T% defined as both an array and a non-array\n");
    EXPECT_EQ(from_header->type, TYPE_DISCARDED);
}

TEST_F(ClashCheck, LocalsNamedLikeGlobals) {
    struct Case {
        std::uint16_t local_type;
        std::uint16_t global_type;
        const char* message;
    };
    const Case cases[] = {
        {TYPE_FLOAT, TYPE_FLOAT | TYPE_USED,
         "Warning SUB.ZEL 7: Local X has same name as a global\n"},
        {TYPE_FLOAT | TYPE_ARRAY, TYPE_FLOAT,
         "Warning SUB.ZEL 7: Local X has same name as a global non-array\n"},
        {TYPE_FLOAT, TYPE_FLOAT | TYPE_ARRAY,
         "Warning SUB.ZEL 7: Local X has same name as a global array\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ClashModel m;
        Procedure* main = m.procedure("MAIN:", "MAIN.ZEL");
        m.global(main, "X", c.global_type, "MAIN.ZEL", 2);
        Procedure* sub = m.procedure("SUB:", "SUB.ZEL");
        Variable* x = m.local(sub, "X", c.local_type, 7);

        chk_global_clashes(m.program);

        EXPECT_EQ(m.fake.out, c.message);
        EXPECT_EQ(m.diag.warning_count, 1u);
        EXPECT_EQ(x->type, c.local_type) << "locals are not marked";
    }
}

TEST_F(ClashCheck, LocalsAreNotComparedWhileWarningsAreOff) {
    settings.warnings_enabled = 0;
    Procedure* main = procedure("MAIN:", "MAIN.ZEL");
    global(main, "X", TYPE_FLOAT, "MAIN.ZEL", 2);
    local(procedure("SUB:", "SUB.ZEL"), "X", TYPE_FLOAT, 3);

    chk_global_clashes(program);

    EXPECT_EQ(fake.out, "");
}

}  // namespace
}  // namespace zs
