#include "model/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/diagnostics.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mdl_reset();
        diag_reset();
        mdl_create_name_arena();
        file = mdl_intern_name("MAIN.ZEL");
    }
    void TearDown() override {
        mdl_reset();
        diag_reset();
    }

    Procedure* procedure(const char* name) { return mdl_new_procedure(name, file, 1); }
    Variable* global(Procedure* p, const char* name, std::uint16_t type = TYPE_INTEGER) {
        Variable* v = mdl_new_variable(p->declarations_arena, name, type, file, 2);
        mdl_add_global(p, v);
        return v;
    }

    FakeHost fake;
    ScopedHost scope{&fake};
    InternedName* file = nullptr;
};

TEST_F(ModelTest, InterningIsByteExact) {
    InternedName* a = mdl_intern_name("SUB.ZEL");
    EXPECT_EQ(mdl_intern_name("SUB.ZEL"), a);
    InternedName* lower = mdl_intern_name("sub.zel");
    EXPECT_NE(lower, a);
    EXPECT_STREQ(lower->text, "sub.zel");
    EXPECT_EQ(interned_names, lower) << "newest first";
    EXPECT_EQ(lower->next, a);
    const std::string long_name = "A_LONG_INCLUDE_FILE_NAME.ZEL";
    EXPECT_STREQ(mdl_intern_name(long_name)->text, long_name.c_str()) << "held whole";
    EXPECT_EQ(mdl_intern_name(long_name), mdl_intern_name(long_name));
}

TEST_F(ModelTest, ProcedureLookupIsByFullNameNewestFirst) {
    Procedure* older = procedure("MAIN:");
    EXPECT_EQ(mdl_find_procedure("MAIN:"), older);
    EXPECT_EQ(mdl_find_procedure("MAIN"), nullptr) << "the ':' is part of the name";
    EXPECT_EQ(mdl_find_procedure("main:"), nullptr);

    // A record pushed by hand after a lookup is found too, and the newer of
    // two of one name wins.
    auto* newer = static_cast<Procedure*>(plat_alloc(sizeof(Procedure)));
    std::memset(newer, 0, sizeof(Procedure));
    std::strcpy(newer->name, "MAIN:");
    newer->next = procedure_list;
    procedure_list = newer;
    EXPECT_EQ(mdl_find_procedure("MAIN:"), newer);
    procedure("SUB%:");
    EXPECT_EQ(mdl_find_procedure("SUB%:")->next, newer);

    // A 13-character alias with its ':' is held whole.
    EXPECT_STREQ(procedure("ABCDEFGHIJKLM:")->name, "ABCDEFGHIJKLM:");
    EXPECT_NE(mdl_find_procedure("ABCDEFGHIJKLM:"), nullptr);
}

TEST_F(ModelTest, GlobalLookupWalksProceduresNewestFirstThenDeclarationOrder) {
    Procedure* first = procedure("A:");
    Variable* g_first = global(first, "G%");
    Procedure* last = procedure("B:");
    Variable* other = global(last, "H%");
    Variable* g_last = global(last, "G%");
    Variable* g_last_again = global(last, "G%");
    EXPECT_EQ(mdl_find_global("G%"), g_last) << "the procedure declared last";
    EXPECT_EQ(mdl_find_global("H%"), other);
    EXPECT_EQ(mdl_find_global("G"), nullptr) << "the suffix is part of the name";
    EXPECT_EQ(mdl_find_other_global(g_last), g_last_again);
    EXPECT_EQ(mdl_find_other_global(g_last_again), g_last);

    // A global added after a lookup is seen by the next one.
    Procedure* newest = procedure("C:");
    Variable* g_newest = global(newest, "G%");
    EXPECT_EQ(mdl_find_global("G%"), g_newest);

    // Discarding in walk order, as the clash check does, leaves the oldest.
    for (Variable* v : {g_newest, g_last, g_last_again}) {
        EXPECT_NE(mdl_find_other_global(v), nullptr);
        v->type = TYPE_DISCARDED;
    }
    EXPECT_EQ(mdl_find_global("G%"), g_first);
    EXPECT_EQ(mdl_find_other_global(g_first), nullptr);
}

TEST_F(ModelTest, DiscardedVariablesAreSkippedByEveryLookup) {
    Procedure* p = procedure("A:");
    Variable* g = global(p, "X");
    g->type = TYPE_DISCARDED;
    Variable* local = mdl_new_variable(p->locals_arena, "X", TYPE_FLOAT, file, 3);
    mdl_add_local(p, local);
    EXPECT_EQ(mdl_find_global("X"), nullptr);
    EXPECT_EQ(mdl_find_other_global(local), nullptr);
    EXPECT_EQ(mdl_find_variable("X", p->globals), nullptr);
    EXPECT_EQ(mdl_find_variable("X", p->locals), local);
}

TEST_F(ModelTest, ListsKeepSourceOrderAndReleaseEmptiesThem) {
    Procedure* p = procedure("A:");
    const char* names[] = {"A", "B$", "C%", "D&"};
    for (const char* name : names) {
        mdl_add_parameter(p,
                          mdl_new_variable(p->declarations_arena, name, TYPE_FLOAT, file, 70000));
        mdl_add_local(p, mdl_new_variable(p->locals_arena, name, TYPE_FLOAT, file, 1));
    }
    Variable* dup = mdl_new_variable(p->locals_arena, "B$", TYPE_STRING, file, 9);
    mdl_add_local(p, dup);
    EXPECT_NE(mdl_find_variable("B$", p->locals), dup) << "first in list order";

    int i = 0;
    for (Variable* v = p->parameters; v != nullptr; v = v->next, ++i) {
        EXPECT_STREQ(v->name, names[i]);
        EXPECT_EQ(v->line, 70000);
    }
    EXPECT_EQ(i, 4);

    Variable* g = global(p, "G");
    EXPECT_EQ(mdl_find_global("G"), g);
    mdl_release_locals(p);
    EXPECT_EQ(p->locals, nullptr);
    EXPECT_EQ(p->locals_arena, nullptr);
    mdl_release_declarations(p);
    EXPECT_EQ(p->parameters, nullptr);
    EXPECT_EQ(p->declarations_arena, nullptr);
    EXPECT_EQ(mdl_find_global("G"), nullptr) << "released globals leave the index";
}

TEST_F(ModelTest, ExtensionLookupFollowsTheListFront) {
    LanguageExtension first{};
    std::strcpy(first.name, "MYEXT:");
    LanguageExtension second{};
    std::strcpy(second.name, "MYEXT:");
    first.next = extension_list;
    extension_list = &first;
    EXPECT_EQ(mdl_find_extension("MYEXT:"), &first);
    EXPECT_EQ(mdl_find_extension("MYEXT%:"), nullptr);
    second.next = extension_list;
    extension_list = &second;
    EXPECT_EQ(mdl_find_extension("MYEXT:"), &second) << "newest first";
    extension_list = nullptr;
    EXPECT_EQ(mdl_find_extension("MYEXT:"), nullptr) << "an emptied list is noticed";
}

// Every allocation of a new procedure (the record and its two Arenas) can
// fail; each failure is error 200 and leaks nothing.
TEST(ModelMemory, ExhaustedHeapIsFatal) {
    FakeHost fake;
    ScopedHost scope{&fake};
    mdl_reset();
    diag_reset();
    fake.fail_allocation_at(1);
    EXPECT_THROW(mdl_create_name_arena(), ExitRequest);
    EXPECT_EQ(fake.out, "Error: Insufficent memory to continue\n\n");
    for (long n = 1; n <= 3; ++n) {
        const long live = fake.live_blocks();
        fake.fail_allocation_at(n);
        EXPECT_THROW(mdl_new_procedure("A:", nullptr, 1), ExitRequest) << n;
        EXPECT_EQ(fake.live_blocks(), live) << n;
        EXPECT_EQ(procedure_list, nullptr);
    }
    fake.fail_allocation_at(0);
    mdl_reset();
    diag_reset();
}

}  // namespace
}  // namespace zs
