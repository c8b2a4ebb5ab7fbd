#include "model/keywords.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/diagnostics.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs {
namespace {

class KeywordTest : public ProgramTest {};

TEST_F(KeywordTest, EveryRowIsFoundThroughItsGroup) {
    int rows = 0;
    for (const KeywordEntry& row : keyword_table) {
        if (row.id == 0)
            continue;
        ++rows;
        EXPECT_EQ(kw_lookup(row.name), &row) << row.name;
    }
    EXPECT_EQ(rows, KEYWORD_COUNT);
    for (int i : {0, 27, 28, 31})
        EXPECT_EQ(keyword_index[i]->id, 0) << i;
    EXPECT_EQ(kw_lookup(""), nullptr);
    EXPECT_EQ(kw_lookup("PRIN"), nullptr) << "a prefix is no match";
    EXPECT_EQ(kw_lookup("PRINTS"), nullptr);
    EXPECT_EQ(kw_lookup("print"), nullptr);
}

TEST_F(KeywordTest, RowsCarryTheirIdsClassesAndMasks) {
    struct Row {
        const char* name;
        std::uint16_t id, table_class;
        MachineMask mask;
    };
    const Row expected[] = {
        {"REM", KW_REM, TYPE_NONE, 0x3F},     {"PROC", 163, TYPE_NONE, 0x3C},
        {"ENDP", 164, TYPE_NONE, 0x3C},       {"LOADM", 152, TYPE_NONE, 0x3C},
        {"APP", 246, TYPE_NONE, 0x30},        {"GCREATE", 165, TYPE_INTEGER, 0x38},
        {"DISP", 74, TYPE_INTEGER, 0x03},     {"MENU", 65, TYPE_INTEGER, 0x33},
        {"DIRW$", 73, TYPE_STRING, 0x02},     {"CHR$", 55, TYPE_STRING, 0x3F},
        {"PEEKL", 155, TYPE_LONG, 0x3C},      {"SPACE", 67, TYPE_FLOAT, 0x3F},
        {"USUB", 295, TYPE_INTEGER, 0x20},    {"UDG", 34, TYPE_NONE, 0x02},
        {"DATETOSECS", 212, TYPE_LONG, 0x38},
    };
    for (const Row& row : expected) {
        const KeywordEntry* entry = kw_lookup(row.name);
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->id, row.id) << row.name;
        EXPECT_EQ(entry->table_class, row.table_class) << row.name;
        EXPECT_EQ(entry->mask, row.mask) << row.name;
    }
}

TEST_F(KeywordTest, WorkingOutTheTargetNarrowsTheMask) {
    EXPECT_EQ(settings.machine_mask, 0xFF);
    for (const char* neutral : {"PROC", "ENDP", "APP", "LOADM", "ENDA"}) {
        EXPECT_NE(kw_find(program, neutral), nullptr);
    }
    EXPECT_EQ(settings.machine_mask, 0xFF) << "mask-neutral keywords narrow nothing";
    kw_find(program, "PRINT");
    EXPECT_EQ(settings.machine_mask, 0x3F);
    EXPECT_NE(kw_find(program, "GCREATE"), nullptr);
    EXPECT_EQ(settings.machine_mask, 0x38);
    EXPECT_NE(kw_find(program, "DISP"), nullptr)
        << "with the target worked out every keyword is one";
    EXPECT_EQ(settings.machine_mask, 0);
    EXPECT_EQ(fake.out, "");
}

TEST_F(KeywordTest, KeywordOfOtherTargetsIsANameAndWarnsOnlyInDeclarations) {
    settings.target_machine = MACHINE_QV_JW;
    EXPECT_EQ(kw_find(program, "GCREATE"), nullptr);
    EXPECT_EQ(fake.out, "");
    program.keywords.declaration_pass_active = true;
    EXPECT_EQ(kw_find(program, "GCREATE"), nullptr);
    EXPECT_NE(kw_find(program, "DISP"), nullptr);
    EXPECT_EQ(settings.machine_mask, 0xFF) << "a chosen target narrows nothing";
    EXPECT_EQ(fake.out, "Warning: GCREATE is a keyword in other ZEL versions\n");
    settings.target_machine = MACHINE_DK_W;
    EXPECT_EQ(kw_find(program, "DISP"), nullptr);
    EXPECT_NE(kw_find(program, "GCREATE"), nullptr);
}

TEST_F(KeywordTest, KoroTargetsGiveFourKeywordsLongResults) {
    struct Case {
        std::int16_t target;
        std::uint16_t int_class, space_class;
    };
    const Case cases[] = {
        {TARGET_WORK_OUT, TYPE_INTEGER, TYPE_FLOAT}, {MACHINE_QV_JW, TYPE_INTEGER, TYPE_FLOAT},
        {MACHINE_NJ, TYPE_INTEGER, TYPE_FLOAT},      {MACHINE_DK, TYPE_LONG, TYPE_LONG},
        {MACHINE_DK_W, TYPE_LONG, TYPE_LONG},
    };
    for (const Case& c : cases) {
        program.keywords = KeywordRules{};
        settings.target_machine = c.target;
        kw_adjust_for_target(program);
        EXPECT_EQ(kw_class(program.keywords, kw_lookup("INT")), c.int_class) << c.target;
        EXPECT_EQ(kw_class(program.keywords, kw_lookup("IABS")), c.int_class) << c.target;
        EXPECT_EQ(kw_class(program.keywords, kw_lookup("DAYS")), c.int_class) << c.target;
        EXPECT_EQ(kw_class(program.keywords, kw_lookup("SPACE")), c.space_class) << c.target;
        EXPECT_EQ(kw_class(program.keywords, kw_lookup("ABS")), TYPE_FLOAT) << c.target;
    }
}

TEST(MachineTable, RowsInReportOrder) {
    const char* descriptions[] = {
        "Varnel Handrel QV or JW",
        "Varnel Handrel NJ or NJX",
        "Varnel KORO Machines with standard DK ZEL",
        "Varnel KORO Machines with ZEL /g (ZEL with graphics)",
        "Varnel KORO Machines with ZEL /w (ZEL with WIMP)",
        "Varnel KORO Machines with ZEL /wa (ZEL /w for Vexel 7)",
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(machine_table[i].bit, 1 << i);
        EXPECT_STREQ(machine_table[i].description, descriptions[i]);
    }
    EXPECT_EQ(machine_table[6].bit, 0);
}

}  // namespace
}  // namespace zs
