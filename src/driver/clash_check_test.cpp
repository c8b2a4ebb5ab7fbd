#include "driver/clash_check.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/diagnostics.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

// A hand-built model: procedures are created oldest first, so the last one
// made is the head of `procedure_list`.
class ClashCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        mdl_reset();
        diag_reset();
        settings_reset();
        mdl_create_name_arena();
    }
    void TearDown() override {
        mdl_reset();
        diag_reset();
        settings_reset();
    }

    Procedure* procedure(const char* name, const char* file) {
        return mdl_new_procedure(name, mdl_intern_name(file), 1);
    }
    Variable* global(Procedure* p, const char* name, std::uint16_t type, const char* file,
                     std::int32_t line) {
        Variable* v =
            mdl_new_variable(p->declarations_arena, name, type, mdl_intern_name(file), line);
        mdl_add_global(p, v);
        return v;
    }
    Variable* local(Procedure* p, const char* name, std::uint16_t type, std::int32_t line) {
        Variable* v = mdl_new_variable(p->locals_arena, name, type, p->file, line);
        mdl_add_local(p, v);
        return v;
    }

    FakeHost fake;
    ScopedHost scope{&fake};
};

TEST_F(ClashCheck, DuplicateOfSameKindIsDiscardedSilentlyWithoutRigorousGlobals) {
    Procedure* main = procedure("MAIN:", "MAIN.ZEL");
    Variable* kept = global(main, "G%", TYPE_INTEGER, "MAIN.ZEL", 2);
    Procedure* sub = procedure("SUB:", "SUB.ZEL");
    // The used flag is not part of the comparison.
    Variable* dropped = global(sub, "G%", TYPE_INTEGER | TYPE_USED, "SUB.ZEL", 3);

    drv_check_global_clashes();

    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(error_count, 0u);
    EXPECT_EQ(dropped->type, TYPE_DISCARDED);
    EXPECT_EQ(kept->type, TYPE_INTEGER);
    EXPECT_EQ(mdl_find_global("G%"), kept);
}

TEST_F(ClashCheck, ThreeDeclarationsWithRigorousGlobalsLeaveTheOldestInForce) {
    rigorous_globals = 1;
    Procedure* first = procedure("A:", "A.ZEL");
    Variable* oldest = global(first, "G$", TYPE_STRING, "A.ZEL", 4);
    Procedure* second = procedure("B:", "B.ZEL");
    global(second, "G$", TYPE_STRING, "B.ZEL", 5);
    Procedure* third = procedure("C:", "C.ZEL");
    global(third, "X", TYPE_FLOAT, "C.ZEL", 2);
    global(third, "G$", TYPE_STRING, "C.ZEL", 6);

    drv_check_global_clashes();

    // Newest procedure first; each at its own declaration.
    EXPECT_EQ(fake.out,
              "Error C.ZEL 6: Duplicated global G$\n"
              "Error B.ZEL 5: Duplicated global G$\n");
    EXPECT_EQ(error_count, 2u);
    EXPECT_EQ(mdl_find_global("G$"), oldest);
    EXPECT_EQ(oldest->type, TYPE_STRING);
}

TEST_F(ClashCheck, ArrayAgainstNonArrayIsAnErrorAtTheDeclarationsOwnFile) {
    Procedure* main = procedure("MAIN:", "MAIN.ZEL");
    global(main, "T%", TYPE_INTEGER | TYPE_ARRAY, "MAIN.ZEL", 2);
    // Declared in a header that SUB.ZEL includes: the message names the
    // header, whose line it is.
    Procedure* sub = procedure("SUB:", "SUB.ZEL");
    Variable* from_header = global(sub, "T%", TYPE_INTEGER, "DEFS.H", 40000);

    drv_check_global_clashes();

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
        mdl_reset();
        diag_reset();
        fake.out.clear();
        mdl_create_name_arena();
        Procedure* main = procedure("MAIN:", "MAIN.ZEL");
        global(main, "X", c.global_type, "MAIN.ZEL", 2);
        Procedure* sub = procedure("SUB:", "SUB.ZEL");
        Variable* x = local(sub, "X", c.local_type, 7);

        drv_check_global_clashes();

        EXPECT_EQ(fake.out, c.message);
        EXPECT_EQ(warning_count, 1u);
        EXPECT_EQ(x->type, c.local_type) << "locals are not marked";
    }
}

TEST_F(ClashCheck, LocalsAreNotComparedWhileWarningsAreOff) {
    warnings_enabled = 0;
    Procedure* main = procedure("MAIN:", "MAIN.ZEL");
    global(main, "X", TYPE_FLOAT, "MAIN.ZEL", 2);
    local(procedure("SUB:", "SUB.ZEL"), "X", TYPE_FLOAT, 3);

    drv_check_global_clashes();

    EXPECT_EQ(fake.out, "");
}

TEST_F(ClashCheck, CompatibilityReportListsTheMachinesLeftInTheMask) {
    const std::string heading =
        "\n   The ZEL in this code is compatible with the following machines:\n";
    struct Case {
        std::int16_t mask;
        std::string lines;
    };
    const Case cases[] = {
        {0x30,
         "      Varnel KORO Machines with ZEL /w (ZEL with WIMP)\n"
         "      Varnel KORO Machines with ZEL /wa (ZEL /w for Vexel 7)\n"},
        {0x03,
         "      Varnel Handrel QV or JW\n"
         "      Varnel Handrel NJ or NJX\n"},
        {0xFF,
         "      Varnel Handrel QV or JW\n"
         "      Varnel Handrel NJ or NJX\n"
         "      Varnel KORO Machines with standard DK ZEL\n"
         "      Varnel KORO Machines with ZEL /g (ZEL with graphics)\n"
         "      Varnel KORO Machines with ZEL /w (ZEL with WIMP)\n"
         "      Varnel KORO Machines with ZEL /wa (ZEL /w for Vexel 7)\n"},
        {0x30 & 0x03, "      No compatible machine found\n"},
        {0xC0, "      No compatible machine found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        fake.out.clear();
        machine_mask = c.mask;
        drv_print_compatibility();
        EXPECT_EQ(fake.out, heading + c.lines);
    }
}

}  // namespace
}  // namespace zs
