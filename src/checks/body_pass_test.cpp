#include "checks/body_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/console_printer.h"
#include "base/diagnostics.h"
#include "checks/checks_fixture.h"
#include "model/declarations.h"
#include "model/extensions.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/program.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

using chk_test::ChecksTest;

// ---------------------------------------------------------------------------
// chk_argument_type on one level of hand-built tokens.

struct Tok {
    std::int16_t kind;
    std::uint16_t attribute;
};

struct ArgumentCase {
    const char* label;
    std::vector<Tok> tokens;
    std::uint16_t type;
    int mixed_errors;  // error 13 reports
    int following;     // index of the token given back, -1 for none
};

class ArgumentTypeTest : public ChecksTest {
  protected:
    std::vector<Token> link(const std::vector<Tok>& toks) {
        std::vector<Token> level(toks.size());
        for (std::size_t i = 0; i < toks.size(); ++i) {
            level[i] =
                Token{toks[i].kind, toks[i].attribute, "", nullptr, nullptr, nullptr, nullptr};
        }
        for (std::size_t i = 0; i + 1 < level.size(); ++i) {
            level[i].next = &level[i + 1];
            level[i + 1].previous = &level[i];
        }
        return level;
    }
};

TEST_F(ArgumentTypeTest, TypeRules) {
    const Tok op{TOK_OPERATOR, TYPE_NONE};
    const Tok comma{TOK_COMMA, TYPE_NONE};
    const Tok sep{TOK_SEPARATOR, TYPE_NONE};
    const Tok f{TOK_NAME, TYPE_FLOAT};
    const Tok i{TOK_CONSTANT, TYPE_INTEGER};
    const Tok l{TOK_NAME, TYPE_LONG};
    const Tok s{TOK_NAME, TYPE_STRING};
    const std::vector<ArgumentCase> cases = {
        {"none", {}, ARG_ABSENT, 0, -1},
        {"separator", {sep, i}, ARG_ABSENT, 0, 0},
        {"integer", {i}, TYPE_INTEGER, 0, -1},
        {"integer then long", {i, op, l}, TYPE_LONG, 0, -1},
        {"long then integer", {l, op, i}, TYPE_LONG, 0, -1},
        {"float wins", {i, op, f, op, l}, TYPE_FLOAT, 0, -1},
        {"strings", {s, op, s}, TYPE_STRING, 0, -1},
        {"string then integer", {s, op, i}, TYPE_STRING, 1, -1},
        {"integer then string", {i, op, s}, TYPE_INTEGER, 1, -1},
        {"string then float and long", {s, op, f, op, l}, TYPE_STRING, 2, -1},
        {"no typed token", {op}, TYPE_NONE, 0, -1},
        {"label only", {{TOK_LABEL, TYPE_NONE}}, TYPE_NONE, 0, -1},
        {"empty before a comma", {comma, i}, TYPE_NONE, 0, 1},
        {"array and used flags",
         {{TOK_NAME, TYPE_FLOAT | TYPE_ARRAY | TYPE_USED}},
         TYPE_FLOAT,
         0,
         -1},
        {"keyword", {{KW_ADDR, TYPE_INTEGER}}, TYPE_INTEGER, 0, -1},
        // A statement keyword has no value: it is passed over like an
        // operator, so an argument of it alone keeps no type.
        {"statement keyword", {{KW_PRINT, TYPE_NONE}}, TYPE_NONE, 0, -1},
        {"statement keyword after a name", {i, {KW_PRINT, TYPE_NONE}}, TYPE_INTEGER, 0, -1},
        {"string call", {{TOK_STRING_CALL, TYPE_STRING}}, TYPE_STRING, 0, -1},
        {"procedure call", {{TOK_PROC_NAME, TYPE_LONG}}, TYPE_LONG, 0, -1},
        {"next argument after the comma", {f, comma, i}, TYPE_FLOAT, 0, 2},
        {"stops at a separator", {i, sep, f}, TYPE_INTEGER, 0, 1},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Token> level = link(c.tokens);
        const std::size_t mark = fake.out.size();
        const Token* following = reinterpret_cast<const Token*>(1);
        const std::uint16_t type =
            chk_argument_type(program, level.empty() ? nullptr : &level[0], &following);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(following, c.following < 0 ? nullptr : &level[c.following]);
        std::string expected;
        for (int n = 0; n < c.mixed_errors; ++n) {
            expected += "Error: String and numeric types mixed\n";
        }
        EXPECT_EQ(console_since(mark), expected);
    }
}

// Only a value-less keyword is passed over: any other token without a type
// of its own breaks the tokenizer's contract.
TEST_F(ArgumentTypeTest, UntypedNameIsFatal) {
    std::vector<Token> level = link({{TOK_NAME, TYPE_INTEGER}, {TOK_NAME, TYPE_NONE}});
    const Token* following = nullptr;
    EXPECT_THROW(chk_argument_type(program, &level[0], &following), FatalError);
    EXPECT_EQ(fake.out, "Error: Program error: invalid type 5 given\n\n");
}

// ---------------------------------------------------------------------------
// Whole files: declared by the declaration pass, then checked.

class BodyPassTest : public ChecksTest {
  protected:
    // Runs the declaration pass and the body pass; the body pass's console.
    std::string check() {
        decl_run(program);
        const std::size_t mark = fake.out.size();
        chk_body_pass(program);
        return console_since(mark);
    }
    Variable* find(Variable* list, const char* name) { return mdl_find_variable(name, list); }
    Procedure* procedure(const char* name) { return mdl_find_procedure(program.model, name); }
};

TEST_F(BodyPassTest, NamesResolveToLocalsThenGlobalsAndUndeclaredOnesAreReportedOncePerBody) {
    source("MAIN.ZEL",
           "MAIN:\n"
           "GLOBAL G%,H%\n"
           "X=Y+H%\n"
           "X=2\n"
           "SUB:\n");
    source("SUB.ZEL",
           "SUB:\n"
           "LOCAL G%\n"
           "G%=H%+H%\n"
           "PRINT X,H%\n");
    source("DATA.ODB", "not read\n");
    EXPECT_EQ(check(),
              "Error MAIN.ZEL 3: Global X does not exist\n"
              "Error MAIN.ZEL 3: Global Y does not exist\n"
              "Error SUB.ZEL 4: Global X does not exist\n");

    Procedure* main = procedure("MAIN:");
    Procedure* sub = procedure("SUB:");
    Variable* g = find(main->globals, "G%");
    Variable* h = find(main->globals, "H%");
    EXPECT_EQ(g->type, TYPE_INTEGER) << "the local G% of SUB: hides the global";
    EXPECT_EQ(h->type, TYPE_INTEGER | TYPE_USED);
    ASSERT_NE(sub->global_uses, nullptr);
    EXPECT_EQ(sub->global_uses->global, h);
    EXPECT_STREQ(sub->global_uses->file->text, "SUB.ZEL");
    EXPECT_EQ(sub->global_uses->line, 3);
    EXPECT_EQ(sub->global_uses->next, nullptr) << "one use per global";
    // A procedure's own global is found among all globals too.
    ASSERT_NE(main->global_uses, nullptr);
    EXPECT_EQ(main->global_uses->global, h);
    EXPECT_EQ(main->global_uses->line, 3);
    EXPECT_EQ(sub->locals, nullptr);
    EXPECT_EQ(sub->locals_arena, nullptr);
    EXPECT_EQ(std::count(fake.opened.begin(), fake.opened.end(), "DATA.ODB"), 0);
}

TEST_F(BodyPassTest, ArraysFieldsMemoriesAndFileArguments) {
    source("MAIN.ZEL",
           "MAIN:\n"
           "LOCAL A,B(3),C$(5)\n"
           "A(1)=2\n"
           "PRINT B+Z\n"
           "PRINT Z2\n"
           "M5=A.NAME$+M0\n"
           "M5(1)=1\n"
           "OPEN \"FILE\",Q,F1$,F2\n"
           "CREATE C$+W$,Q,F1$\n");
    EXPECT_EQ(check(),
              "Error MAIN.ZEL 3: Variable A was not declared as an array\n"
              "Error MAIN.ZEL 4: Variable B was declared as an array\n"
              "Error MAIN.ZEL 5: Global Z2 does not exist\n"
              "Error MAIN.ZEL 7: Global M5 does not exist\n"
              "Error MAIN.ZEL 9: Global W$ does not exist\n"
              "Warning MAIN.ZEL 9: Local A never used in procedure MAIN:\n"
              "Warning MAIN.ZEL 9: Local B never used in procedure MAIN:\n");
}

TEST_F(BodyPassTest, CallsAreCountedRecordedOnceAndTheirArgumentsChecked) {
    source("MAIN.ZEL",
           "MAIN:\n"
           "LOCAL A%,B$(5)\n"
           "A%=0 : B$=\"\"\n"
           "TWO:(A%)\n"
           "TWO:(1,\"X\")\n"
           "TWO:(\"X\",2,3)\n"
           "TWO:(B$+A%,\"Y\")\n"
           "NOPE:\n"
           "NOPE:(1)\n"
           "ONE:\n"
           "PRINT TWO:(ONE:,\"Z\")\n");
    source("ONE.ZEL", "ONE:\n");
    source("TWO.ZEL",
           "TWO:(P%,Q$)\n"
           "PRINT P%\n");
    EXPECT_EQ(check(),
              "Error MAIN.ZEL 4: Wrong number of arguments in call to TWO:\n"
              "Error MAIN.ZEL 6: Argument 1 in call to TWO: wrong type\n"
              "Error MAIN.ZEL 6: Argument 2 in call to TWO: wrong type\n"
              "Error MAIN.ZEL 6: Wrong number of arguments in call to TWO:\n"
              "Error MAIN.ZEL 7: String and numeric types mixed\n"
              "Error MAIN.ZEL 7: Argument 1 in call to TWO: wrong type\n"
              "Error MAIN.ZEL 8: Procedure NOPE: does not exist\n"
              "Error MAIN.ZEL 11: Argument 1 in call to TWO: wrong type\n"
              "Warning TWO.ZEL 2: Parameter Q$ never used in procedure TWO:\n");

    Procedure* main = procedure("MAIN:");
    Procedure* two = procedure("TWO:");
    EXPECT_EQ(two->call_count, 5u);
    Procedure* one = procedure("ONE:");
    EXPECT_EQ(one->call_count, 2u);
    // One call site per callee, at its first call, in first-call order;
    // unknown procedures make none.
    ASSERT_NE(main->calls, nullptr);
    EXPECT_EQ(main->calls->callee, two);
    EXPECT_EQ(main->calls->line, 4);
    ASSERT_NE(main->calls->next, nullptr);
    EXPECT_EQ(main->calls->next->callee, one);
    EXPECT_EQ(main->calls->next->line, 10);
    EXPECT_EQ(main->calls->next->next, nullptr);
}

TEST_F(BodyPassTest, ExtensionArgumentsFollowTheirTypeList) {
    fake.add_file("TOOLS.LEX",
                  "FIRST%:(A%,...)\n"
                  "ARR:(X(),Y$)\n"
                  "ANY:(Z*)\n");
    settings.lex_names = {"TOOLS"};
    lex_load_all(program);
    source("MAIN.ZEL",
           "MAIN:\n"
           "FIRST%:\n"
           "FIRST%:(1,\"A\",2.5)\n"
           "FIRST%:(\"A\")\n"
           "ARR:(1.5,\"S\")\n"
           "ARR:(2.5)\n"
           "ANY:(\"Q\")\n"
           "ANY:(1,2)\n");
    EXPECT_EQ(check(),
              "Error MAIN.ZEL 2: Wrong number of arguments in call to FIRST%:\n"
              "Error MAIN.ZEL 4: Argument 1 in call to FIRST%: wrong type\n"
              "Error MAIN.ZEL 6: Wrong number of arguments in call to ARR:\n"
              "Error MAIN.ZEL 8: Wrong number of arguments in call to ANY:\n");
    EXPECT_EQ(procedure("MAIN:")->calls, nullptr) << "extension calls are not recorded";
}

TEST_F(BodyPassTest, VectorBlocksAndProcStyleEnds) {
    source("MOD.ZEL",
           "PROC A:\n"
           "VECTOR X\n"
           "L1,L2,Q\n"
           "ENDV\n"
           "PRINT Q\n"
           "ENDP\n"
           "PROC B:\n"
           "VECTOR Y\n"
           "ENDP\n"
           "PROC C:\n"
           "PRINT R\n");
    EXPECT_EQ(check(),
              "Error MOD.ZEL 5: Global Q does not exist\n"
              "Error MOD.ZEL 9: Missing ENDV statement\n"
              "Error MOD.ZEL 11: Global R does not exist\n"
              "Error MOD.ZEL 11: No ENDP found before end of file\n");
}

TEST_F(BodyPassTest, BadHeaderSkipsToTheFirstEndp) {
    source("BAD.ZEL",
           "APP\n"
           "X=1\n"
           "ENDA\n"
           "PROC 1\n"
           "PROC A:\n"
           "PRINT 1\n"
           "PROC B:\n"
           "ENDP\n"
           "PROC C:\n"
           "PRINT Q\n");
    EXPECT_EQ(check(),
              "Error BAD.ZEL 4: Syntax error in procedure definition\n"
              "Error BAD.ZEL 5: Mismatched PROC and ENDP statements\n"
              "Error BAD.ZEL 7: Mismatched PROC and ENDP statements\n");
}

TEST_F(BodyPassTest, AliasNamesTheProcedureOfItsFile) {
    source("CALC.ZEL",
           "CALC:\n"
           "PRINT Z\n",
           "NEWCALC");
    EXPECT_EQ(check(), "Error CALC.ZEL 2: Global Z does not exist\n");
}

TEST_F(BodyPassTest, HeaderOfAnUndeclaredProcedureIsASyntaxError) {
    // Only the first procedure of a file without PROC headers is declared;
    // after its ENDP the body pass meets a further header, which names no
    // procedure: error 19, and the rest is skipped as after any error 19.
    source("ONE.ZEL",
           "ONE:\n"
           "ENDP\n"
           "SECOND:\n"
           "PRINT NOSUCH\n"
           "PROC THREE:\n"
           "ENDP\n"
           "PROC FOUR:\n");
    source("TWO.ZEL",
           "TWO:\n"
           "ENDP\n"
           "PROC EXTRA:\n"
           "PRINT 1\n");
    EXPECT_EQ(check(),
              "Error ONE.ZEL 3: Syntax error in procedure definition\n"
              "Error ONE.ZEL 5: Mismatched PROC and ENDP statements\n"
              "Error TWO.ZEL 3: Syntax error in procedure definition\n");
}

// Fails the first, second, ... heap request of the pass until the pass gets
// through, each time on a fresh program: each run must end in a fatal
// message, never a crash, and leave no block behind once its program is gone.
TEST(BodyPassMemory, ExhaustedMemoryIsFatalWhereverItHappens) {
    bool completed = false;
    for (long n = 1; n < 200 && !completed; ++n) {
        SCOPED_TRACE(n);
        FakeHost fake;
        {
            Settings settings;
            ConsolePrinter console{fake};
            Diagnostics diag{settings.warnings_enabled, &console};
            Program program{fake, diag, settings};
            mdl_create_name_arena(program);
            chk_test::add_source(fake, program, "MAIN.ZEL",
                                 "MAIN:\n"
                                 "GLOBAL G%\n"
                                 "SUB:(G%)\n");
            chk_test::add_source(fake, program, "SUB.ZEL",
                                 "SUB:(A%)\n"
                                 "LOCAL L$(2)\n"
                                 "L$=H$+\"\" : PRINT A%,G%\n");
            decl_run(program);
            const std::size_t mark = fake.out.size();
            fake.fail_allocation_at(n);
            try {
                chk_body_pass(program);
                completed = true;
            } catch (const FatalError&) {
                const std::string out = fake.out.substr(mark);
                const bool ours = out.ends_with(": Insufficent memory to continue\n\n");
                const bool preprocessor =
                    out.ends_with(": Insufficent memory to run pre-processor\n\n");
                EXPECT_TRUE(ours || preprocessor) << out;
            }
            fake.fail_allocation_at(0);
        }
        EXPECT_EQ(fake.live_blocks(), 0);
    }
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace zs
