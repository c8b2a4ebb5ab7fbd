/*
 * Checks the program model through its public functions: interning of file names, lookups by name,
 * list order, release and exhausted memory. Most tests build procedures and variables with the
 * fixture's helpers, look a name up so that the index exists, then change the lists and look
 * again, because a stale index shows only at the second lookup. Results are compared as pointers,
 * since names may repeat and the order of the walk decides which record wins. The memory test
 * works on the bare base fixture instead.
 */
#include "model/model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "model/program.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs {
namespace {

class ModelTest : public ProgramTest {
  protected:
    // The name arena has to exist before the first name is interned, as every entry is carved from
    // it.
    void SetUp() override {
        mdl_create_name_arena(program);
        file = mdl_intern_name(program, "MAIN.ZEL");
    }

    Procedure* procedure(const char* name) { return mdl_new_procedure(program, name, file, 1); }
    Variable* variable(Arena* arena, const char* name, std::uint16_t type, std::int32_t line) {
        return mdl_new_variable(program, arena, name, type, file, line);
    }
    // Carved from the declarations arena, so `mdl_release_declarations` frees the variable with
    // its list. Adding through `mdl_add_global` marks the index for rebuilding.
    Variable* global(Procedure* p, const char* name, std::uint16_t type = TYPE_INTEGER) {
        Variable* v = variable(p->declarations_arena, name, type, 2);
        mdl_add_global(model, p, v);
        return v;
    }

    Model& model = program.model;
    InternedName* file = nullptr;
};

TEST_F(ModelTest, InterningIsByteExact) {
    InternedName* a = mdl_intern_name(program, "SUB.ZEL");
    EXPECT_EQ(mdl_intern_name(program, "SUB.ZEL"), a);
    InternedName* lower = mdl_intern_name(program, "sub.zel");
    EXPECT_NE(lower, a);
    EXPECT_STREQ(lower->text, "sub.zel");
    EXPECT_EQ(model.interned_names, lower) << "newest first";
    EXPECT_EQ(lower->next, a);
    const std::string long_name = "A_LONG_INCLUDE_FILE_NAME.ZEL";
    // 28 characters: more than a variable or procedure name can hold, but under INTERNED_NAME_MAX.
    EXPECT_STREQ(mdl_intern_name(program, long_name)->text, long_name.c_str()) << "held whole";
    EXPECT_EQ(mdl_intern_name(program, long_name), mdl_intern_name(program, long_name));

    // The host path is part of the entry: one name opened from two places
    // is two entries.
    InternedName* opened = mdl_intern_name(program, "SUB.ZEL", "/src/SUB.ZEL");
    EXPECT_NE(opened, a);
    EXPECT_STREQ(opened->text, "SUB.ZEL");
    EXPECT_STREQ(opened->host_path, "/src/SUB.ZEL");
    EXPECT_STREQ(a->host_path, "");
    EXPECT_EQ(mdl_intern_name(program, "SUB.ZEL", "/src/SUB.ZEL"), opened);
    EXPECT_NE(mdl_intern_name(program, "SUB.ZEL", "/lib/SUB.ZEL"), opened);
}

TEST_F(ModelTest, ProcedureLookupIsByFullNameNewestFirst) {
    Procedure* older = procedure("MAIN:");
    EXPECT_EQ(mdl_find_procedure(model, "MAIN:"), older);
    EXPECT_EQ(mdl_find_procedure(model, "MAIN"), nullptr) << "the ':' is part of the name";
    EXPECT_EQ(mdl_find_procedure(model, "main:"), nullptr);

    // A record pushed by hand after a lookup is found too, and the newer of
    // two of one name wins.
    auto* newer = static_cast<Procedure*>(fake.allocate(sizeof(Procedure)));
    // Zeroed, the record has null lists and Arenas, so it counts as a procedure without variables.
    std::memset(newer, 0, sizeof(Procedure));
    std::strcpy(newer->name, "MAIN:");
    // Linked by hand at the front, the only place where the index looks for new procedures.
    newer->next = model.procedure_list;
    model.procedure_list = newer;
    EXPECT_EQ(mdl_find_procedure(model, "MAIN:"), newer);
    procedure("SUB%:");
    Procedure* sub = mdl_find_procedure(model, "SUB%:");
    EXPECT_EQ(sub->next, newer);

    // A 13-character alias with its ':' is held whole.
    EXPECT_STREQ(procedure("ABCDEFGHIJKLM:")->name, "ABCDEFGHIJKLM:");
    // 13 characters, the ':' and the terminator fill PROC_NAME_SIZE (15) exactly; a name cut any
    // shorter would not match here.
    EXPECT_NE(mdl_find_procedure(model, "ABCDEFGHIJKLM:"), nullptr);

    // The model releases only what it carved from its pool.
    sub->next = newer->next;
    fake.release(newer);
}

TEST_F(ModelTest, GlobalLookupWalksProceduresNewestFirstThenDeclarationOrder) {
    Procedure* first = procedure("A:");
    Variable* g_first = global(first, "G%");
    Procedure* last = procedure("B:");
    Variable* other = global(last, "H%");
    Variable* g_last = global(last, "G%");
    Variable* g_last_again = global(last, "G%");
    EXPECT_EQ(mdl_find_global(model, "G%"), g_last) << "the procedure declared last";
    EXPECT_EQ(mdl_find_global(model, "H%"), other);
    EXPECT_EQ(mdl_find_global(model, "G"), nullptr) << "the suffix is part of the name";
    // The walk for G% is g_last, g_last_again, g_first. Skipping the variable asked about gives
    // g_last_again here and g_last in the next check.
    EXPECT_EQ(mdl_find_other_global(model, g_last), g_last_again);
    EXPECT_EQ(mdl_find_other_global(model, g_last_again), g_last);

    // A global added after a lookup is seen by the next one.
    Procedure* newest = procedure("C:");
    Variable* g_newest = global(newest, "G%");
    EXPECT_EQ(mdl_find_global(model, "G%"), g_newest);

    // Discarding in walk order, as the clash check does, leaves the oldest.
    for (Variable* v : {g_newest, g_last, g_last_again}) {
        EXPECT_NE(mdl_find_other_global(model, v), nullptr);
        // Written straight into the record without telling the index, so this works only because
        // lookups test the type each time. Each round still finds another G%: g_last, then
        // g_last_again, then g_first.
        v->type = TYPE_DISCARDED;
    }
    EXPECT_EQ(mdl_find_global(model, "G%"), g_first);
    EXPECT_EQ(mdl_find_other_global(model, g_first), nullptr);
}

TEST_F(ModelTest, DiscardedVariablesAreSkippedByEveryLookup) {
    Procedure* p = procedure("A:");
    Variable* g = global(p, "X");
    g->type = TYPE_DISCARDED;
    Variable* local = variable(p->locals_arena, "X", TYPE_FLOAT, 3);
    mdl_add_local(p, local);
    EXPECT_EQ(mdl_find_global(model, "X"), nullptr);
    // The local is in no global list, so nothing is skipped as the variable itself; the result is
    // null because the one global X is discarded.
    EXPECT_EQ(mdl_find_other_global(model, local), nullptr);
    EXPECT_EQ(mdl_find_variable("X", p->globals), nullptr);
    EXPECT_EQ(mdl_find_variable("X", p->locals), local);
}

TEST_F(ModelTest, ListsKeepSourceOrderAndReleaseEmptiesThem) {
    Procedure* p = procedure("A:");
    const char* names[] = {"A", "B$", "C%", "D&"};
    for (const char* name : names) {
        mdl_add_parameter(p, variable(p->declarations_arena, name, TYPE_FLOAT, 70000));
        mdl_add_local(p, variable(p->locals_arena, name, TYPE_FLOAT, 1));
    }
    Variable* dup = variable(p->locals_arena, "B$", TYPE_STRING, 9);
    mdl_add_local(p, dup);
    EXPECT_NE(mdl_find_variable("B$", p->locals), dup) << "first in list order";

    int i = 0;
    for (Variable* v = p->parameters; v != nullptr; v = v->next, ++i) {
        EXPECT_STREQ(v->name, names[i]);
        EXPECT_EQ(v->line, 70000);
    }
    EXPECT_EQ(i, 4);

    Variable* g = global(p, "G");
    // This lookup puts G in the index before the release, so the last check proves that it is
    // dropped again.
    EXPECT_EQ(mdl_find_global(model, "G"), g);
    mdl_release_locals(p);
    EXPECT_EQ(p->locals, nullptr);
    EXPECT_EQ(p->locals_arena, nullptr);
    mdl_release_declarations(model, p);
    EXPECT_EQ(p->parameters, nullptr);
    EXPECT_EQ(p->declarations_arena, nullptr);
    EXPECT_EQ(mdl_find_global(model, "G"), nullptr) << "released globals leave the index";
}

TEST_F(ModelTest, ExtensionLookupFollowsTheListFront) {
    LanguageExtension first{};
    std::strcpy(first.name, "MYEXT:");
    LanguageExtension second{};
    std::strcpy(second.name, "MYEXT:");
    first.next = model.extension_list;
    model.extension_list = &first;
    EXPECT_EQ(mdl_find_extension(model, "MYEXT:"), &first);
    EXPECT_EQ(mdl_find_extension(model, "MYEXT%:"), nullptr);
    second.next = model.extension_list;
    model.extension_list = &second;
    EXPECT_EQ(mdl_find_extension(model, "MYEXT:"), &second) << "newest first";
    // Also detaches the two records, which live on the stack, before the model releases the
    // extensions it holds.
    model.extension_list = nullptr;
    EXPECT_EQ(mdl_find_extension(model, "MYEXT:"), nullptr) << "an emptied list is noticed";
}

// Every allocation of a new procedure (the pool that holds the records and
// their Arenas, on the first one) can fail; each failure is error 200, makes
// no procedure, and nothing outlives the program.
using ModelMemory = ProgramTest;

TEST_F(ModelMemory, ExhaustedHeapIsFatal) {
    // Armed before the arena is made; ModelTest could not be used, as its SetUp would already have
    // made it.
    fake.fail_allocation_at(1);
    EXPECT_THROW(mdl_create_name_arena(program), FatalError);
    EXPECT_EQ(fake.out, "Error: Insufficent memory to continue\n\n");
    const long before = fake.live_blocks();
    int failures = 0;
    // Round n makes the n-th allocation fail, until a call needs fewer than n. With two
    // allocations, rounds 1 and 2 throw and round 3 succeeds with 2 < 3.
    for (long n = 1;; ++n) {
        {
            // Lives in the inner block so that it is destroyed before the live blocks are counted.
            ProgramState run(fake);
            const long allocations = fake.allocations();
            fake.fail_allocation_at(n);
            try {
                mdl_new_procedure(run.program, "A:", nullptr, 1);
                // Had the n-th allocation failed without a throw, the count would have reached n.
                EXPECT_LT(fake.allocations() - allocations, n) << "a failure with no message";
                EXPECT_NE(run.program.model.procedure_list, nullptr);
                break;
            } catch (const FatalError&) {
                ++failures;
                EXPECT_EQ(run.program.model.procedure_list, nullptr) << n;
            }
        }
        EXPECT_EQ(fake.live_blocks(), before) << n;
    }
    fake.fail_allocation_at(0);
    // Without this, a loop that succeeded in its first round would pass with no failure tried.
    EXPECT_GE(failures, 2);
}

}  // namespace
}  // namespace zs
