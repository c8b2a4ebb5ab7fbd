// The macro table: object-like and function-like definitions with their
// stored texts, bad names and parameter lists, duplicates, #undef, the -D
// and -U forms, and the circularity test at any depth.
#include "preproc/macro_table.h"

#include "preproc/preproc_fixture.h"

namespace zs::pp_test {
namespace {

class MacroTable : public PpTest {
  protected:
    void SetUp() override {
        PpTest::SetUp();
        open("");
        messages.clear();
    }
    // The stored definition of a name: "count:text", or "-" when undefined.
    std::string stored(const std::string& name) {
        Macro* m = pp_find_macro(pp_, name);
        if (m == nullptr)
            return "-";
        return std::to_string(m->definition->param_count) + ":" + m->definition->text;
    }
    int define(const std::string& text) {
        std::string copy = text;
        return pp_dir_define(pp_, copy.c_str(), 0);
    }
};

const std::string P0 =
    "\x03\x03"
    "0\x03";
const std::string P1 =
    "\x03\x03"
    "1\x03";

TEST_F(MacroTable, DefinitionsAndTheirStoredTexts) {
    struct Case {
        std::string define;
        std::string name;
        std::string stored;
    };
    const Case cases[] = {
        {"F(x) x*2", "F", "1:" + P0 + "*2"},
        {"F (x) x*2", "F", "-1:(x) x*2"},
        {"F(a,) a", "F", "1:" + P0},
        {"F() 1", "F", "0:1"},
        {"F( a , b ) b a ab", "F", "2:" + P1 + " " + P0 + " ab"},
        {"F(a,a) a", "F", "2:" + P0},
        {"G(a) \"a\" a", "G", "1:\"a\" " + P0},
        {"E", "E", "-1:"},
        {"  X   1 + 2  ", "X", "-1:1 + 2  "},
        {"A \"A\"", "A", "-1:\"A\""},
        {std::string(32, 'N') + " 1", std::string(32, 'N'), "-1:1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(define(c.define), PP_OK) << c.define;
        EXPECT_EQ(stored(c.name), c.stored) << c.define;
        pp_remove_macro(pp_, pp_find_macro(pp_, c.name));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(MacroTable, ParameterListsUpToSixteen) {
    auto params = [](int n) {
        std::string s = "F(";
        for (int i = 0; i < n; ++i)
            s += (i ? ",p" : "p") + std::to_string(i);
        return s + ") p15";
    };
    EXPECT_EQ(define(params(15)), PP_OK);
    EXPECT_EQ(stored("F"), "15:p15");
    pp_remove_macro(pp_, pp_find_macro(pp_, "F"));
    EXPECT_EQ(define(params(16)), PP_OK);
    EXPECT_EQ(stored("F"), "16:\x03\x03?\x03");
    pp_remove_macro(pp_, pp_find_macro(pp_, "F"));
    EXPECT_EQ(define(params(17)), PP_MSG_BAD_DEFINITION);
    EXPECT_EQ(stored("F"), "-");
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 0: Bad macro definition for 'F'"});
}

TEST_F(MacroTable, BadNamesAndListsLeaveNothingDefined) {
    struct Case {
        std::string define;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"", PP_MSG_BAD_DEFINE_NAME, "3 MAIN.ZEL 0: Bad identifier in #define"},
        {"   ", PP_MSG_BAD_DEFINE_NAME, "3 MAIN.ZEL 0: Bad identifier in #define"},
        {"5 X", PP_MSG_BAD_DEFINE_NAME, "3 MAIN.ZEL 0: Bad identifier in #define"},
        {std::string(33, 'N'), PP_MSG_BAD_DEFINE_NAME, "3 MAIN.ZEL 0: Bad identifier in #define"},
        {"F(a b) a", PP_MSG_BAD_DEFINITION, "3 MAIN.ZEL 0: Bad macro definition for 'F'"},
        {"F( ) a", PP_MSG_BAD_DEFINITION, "3 MAIN.ZEL 0: Bad macro definition for 'F'"},
        {"F(a, ) a", PP_MSG_BAD_DEFINITION, "3 MAIN.ZEL 0: Bad macro definition for 'F'"},
        {"F(1) a", PP_MSG_BAD_DEFINITION, "3 MAIN.ZEL 0: Bad macro definition for 'F'"},
        {"F(a", PP_MSG_BAD_DEFINITION, "3 MAIN.ZEL 0: Bad macro definition for 'F'"},
    };
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(define(c.define), c.status) << c.define;
        EXPECT_EQ(messages, Lines{c.message}) << c.define;
        EXPECT_EQ(stored("F"), "-");
    }
}

TEST_F(MacroTable, DuplicateKeepsTheFirstDefinition) {
    EXPECT_EQ(define("X 1"), PP_OK);
    EXPECT_EQ(define("X 2"), PP_OK);
    EXPECT_EQ(stored("X"), "-1:1");
    EXPECT_EQ(messages, Lines{"1 MAIN.ZEL 0: Duplicated identifier 'X'"});
}

TEST_F(MacroTable, CircularDefinitionsAreRefused) {
    EXPECT_EQ(define("A B"), PP_OK);
    EXPECT_EQ(define("B A"), PP_MSG_CIRCULAR);
    EXPECT_EQ(stored("B"), "-");
    EXPECT_EQ(define("S S"), PP_MSG_CIRCULAR);
    EXPECT_EQ(define("C(x) x C"), PP_MSG_CIRCULAR);
    EXPECT_EQ(define("D1 A D2 \"D3\""), PP_OK);  // D2 undefined, D3 in a string
    EXPECT_EQ(define("D2 Q Q Q"), PP_OK);
    EXPECT_EQ(define("Q D1"), PP_MSG_CIRCULAR);  // Q -> D1 -> D2 -> Q
    EXPECT_EQ(messages, (Lines{
                            "2 MAIN.ZEL 0: Definition of 'B' is circular - definition ignored",
                            "2 MAIN.ZEL 0: Definition of 'S' is circular - definition ignored",
                            "2 MAIN.ZEL 0: Definition of 'C' is circular - definition ignored",
                            "2 MAIN.ZEL 0: Definition of 'Q' is circular - definition ignored",
                        }));
}

TEST_F(MacroTable, SharedNamesAreSearchedOnceAndChainsHaveNoDepthBound) {
    // Each macro names the previous one twice: without memory of harmless
    // macros the test would walk 2^60 paths.
    EXPECT_EQ(define("M0 1"), PP_OK);
    for (int i = 1; i <= 60; ++i) {
        std::string prev = "M" + std::to_string(i - 1);
        ASSERT_EQ(define("M" + std::to_string(i) + " " + prev + "+" + prev), PP_OK) << i;
    }
    EXPECT_EQ(define("M0X M60 M0X"), PP_MSG_CIRCULAR);

    // Chains of 100,000 macros, defined from either end, are no cycles...
    constexpr int DEPTH = 100000;
    auto name = [](const char* prefix, int i) { return prefix + std::to_string(i); };
    for (int i = 0; i < DEPTH; ++i)
        ASSERT_EQ(define(name("C", i) + " " + name("C", i + 1)), PP_OK) << i;
    for (int i = DEPTH; i > 0; --i)
        ASSERT_EQ(define(name("D", i) + " " + name("D", i - 1)), PP_OK) << i;
    // ... the end of one that names its start closes one, found through
    // the whole chain; an end that joins the other chain is searched
    // through both and accepted; then the end of both closes a cycle of
    // 200,000 macros.
    EXPECT_EQ(define(name("C", DEPTH) + " 1+" + name("C", 0)), PP_MSG_CIRCULAR);
    EXPECT_EQ(stored(name("C", DEPTH)), "-");
    EXPECT_EQ(define(name("C", DEPTH) + " 1+" + name("D", DEPTH)), PP_OK);
    EXPECT_EQ(define(name("D", 0) + " " + name("C", 1)), PP_MSG_CIRCULAR);
    EXPECT_EQ(define(name("D", 0) + " 0"), PP_OK);
    EXPECT_EQ(messages, (Lines{
                            "2 MAIN.ZEL 0: Definition of 'M0X' is circular - definition ignored",
                            "2 MAIN.ZEL 0: Definition of 'C100000' is circular - definition "
                            "ignored",
                            "2 MAIN.ZEL 0: Definition of 'D0' is circular - definition ignored",
                        }));
}

// A walk deeper than its first stack block takes one from the heap; when
// there is none, the definition is refused with -10109 and nothing stays.
TEST_F(MacroTable, NoMemoryForADeepWalk) {
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(define("W" + std::to_string(i) + " W" + std::to_string(i + 1)), PP_OK);
        ASSERT_EQ(define("V" + std::to_string(i) + " V" + std::to_string(i + 1)), PP_OK);
    }
    // W100 is named (by W99), so its text is walked, 100 macros deep.
    host_.fail_allocation_at(2);  // the definition, then the walk's stack
    EXPECT_EQ(define("W100 V0"), PP_MSG_NO_MEMORY);
    EXPECT_EQ(stored("W100"), "-");
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 0: Insufficent memory to run pre-processor"});
    EXPECT_EQ(define("W100 V0"), PP_OK);
}

TEST_F(MacroTable, Undefine) {
    ASSERT_EQ(define("X 1"), PP_OK);
    std::string x = "  X trailing";
    EXPECT_EQ(pp_dir_undef(pp_, x.c_str(), 1), PP_OK);
    EXPECT_EQ(stored("X"), "-");
    EXPECT_TRUE(messages.empty());

    struct Case {
        std::string text;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"", PP_MSG_UNDEF_MISSING, "3 MAIN.ZEL 0: Missing identifier after #undef"},
        {"5", PP_MSG_UNDEF_BAD, "3 MAIN.ZEL 0: Bad identifier '5' in #undef "},
        // Only a warning, and reading goes on.
        {"Y", PP_OK, "1 MAIN.ZEL 0: Identifier 'Y' is not defined, thus cannot be undefined"},
    };
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(pp_dir_undef(pp_, c.text.c_str(), 1), c.status) << c.text;
        EXPECT_EQ(messages, Lines{c.message});
    }
}

TEST_F(MacroTable, CommandLineForms) {
    EXPECT_EQ(pp_define_text(pp_, "X=1"), PP_OK);
    EXPECT_EQ(stored("X"), "-1:1");
    EXPECT_EQ(pp_define_text(pp_, "Y="), PP_OK);
    EXPECT_EQ(stored("Y"), "-1:");
    EXPECT_EQ(pp_define_text(pp_, "Z"), PP_OK);
    EXPECT_EQ(stored("Z"), "-1:");
    EXPECT_EQ(pp_define_text(pp_, "INC(A)=A+1"), PP_OK);
    EXPECT_EQ(stored("INC"), "1:" + P0 + "+1");
    EXPECT_EQ(pp_define_text(pp_, "W=a=b"), PP_OK);
    EXPECT_EQ(stored("W"), "-1:a=b");
    EXPECT_EQ(pp_define_text(pp_, "=1"), PP_MSG_BAD_DEFINE_NAME);
    EXPECT_EQ(pp_undefine_text(pp_, "X"), PP_OK);
    EXPECT_EQ(stored("X"), "-");
    EXPECT_EQ(stored("_ZELSCAN"), "-1:");
}

}  // namespace
}  // namespace zs::pp_test
