#include "model/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "preproc/preprocessor.h"
#include "test_support.h"

namespace zs {
namespace {

// One token as kind, type and text: K<id> for keywords, N name, P procedure
// name, C constant, O operator, @ string call, ',' ':' and L for commas,
// separators and labels; /F /I /L /S /* /R for the types, () for
// TYPE_ARRAY; the text in quotes. Children follow in parentheses. A link
// that does not match its neighbour (previous, parent) shows as "!".
std::string dump_token(const Token* t) {
    std::string out;
    switch (t->kind) {
        case TOK_NAME:
            out = "N";
            break;
        case TOK_PROC_NAME:
            out = "P";
            break;
        case TOK_CONSTANT:
            out = "C";
            break;
        case TOK_OPERATOR:
            out = "O";
            break;
        case TOK_COMMA:
            out = ",";
            break;
        case TOK_SEPARATOR:
            out = ":";
            break;
        case TOK_LABEL:
            out = "L";
            break;
        case TOK_STRING_CALL:
            out = "@";
            break;
        default:
            out = "K" + std::to_string(t->kind);
            break;
    }
    switch (t->attribute & ~TYPE_ARRAY) {
        case TYPE_FLOAT:
            out += "/F";
            break;
        case TYPE_INTEGER:
            out += "/I";
            break;
        case TYPE_LONG:
            out += "/L";
            break;
        case TYPE_STRING:
            out += "/S";
            break;
        case TYPE_ANY:
            out += "/*";
            break;
        case TYPE_REST:
            out += "/R";
            break;
        case TYPE_NONE:
            break;
        default:
            out += "/?" + std::to_string(t->attribute);
            break;
    }
    if (t->attribute & TYPE_ARRAY)
        out += "()";
    if (t->text[0] != '\0')
        out += std::string("'") + t->text + "'";
    return out;
}

std::string dump_level(const Token* first, const Token* parent) {
    std::string out;
    const Token* previous = nullptr;
    for (const Token* t = first; t != nullptr; t = t->next) {
        if (!out.empty())
            out += ' ';
        if (t->previous != previous || t->parent != parent)
            out += '!';
        out += dump_token(t);
        if (t->first_child != nullptr)
            out += "(" + dump_level(t->first_child, t) + ")";
        previous = t;
    }
    return out;
}

struct Case {
    const char* line;
    const char* tree;
    const char* messages = "";
    std::int16_t target = TARGET_WORK_OUT;
    int mode = TOK_MODE_SOURCE;
};

class TokenizerTest : public ProgramTest {
  protected:
    // Tokenizes one line, unpositioned, and dumps its tree.
    std::string tokenize(std::string line, int mode = TOK_MODE_SOURCE) {
        tok_tokenize_line(program, nullptr, line.data(), mode);
        return dump_level(program.tokens.first, nullptr);
    }

    // Each case on fresh settings and keyword rules for its target.
    void run_cases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            settings = Settings{};
            program.keywords = KeywordRules{};
            fake.out.clear();
            settings.target_machine = c.target;
            kw_adjust_for_target(program);
            EXPECT_EQ(tokenize(c.line, c.mode), c.tree) << c.line;
            EXPECT_EQ(fake.out, c.messages) << c.line;
        }
    }
};

TEST_F(TokenizerTest, StatementsCallsAndSubscriptsNest) {
    run_cases({
        {"", ""},
        {"   \t ", ""},
        {"REM PRINT A", ""},
        {"PRINT 1 : REM (\"", "K29'PRINT'(C/I) :"},
        {"PRINT A(1),B", "K29'PRINT'(N/F()'A'(C/I) , N/F'B')"},
        {"PROC CALC%:(A,B$)", "K163'PROC'(P/I'CALC%:'(N/F'A' , N/S'B$'))"},
        {"CALC%:", "P/I'CALC%:'"},
        {"X=F&:(1)+G$:", "N/F'X' O'=' P/L'F&:'(C/I) O'+' P/S'G$:'"},
        {"A()", "N/F()'A'"},
        {"X=LEN(A$)+GET", "N/F'X' O'=' K111/I'LEN'(N/S'A$') O'+' K60/I'GET'"},
        {"X=((A)+B(C(1)))*2", "N/F'X' O'=' N/F'A' O'+' N/F()'B'(N/F()'C'(C/I)) O'*' C/I"},
        {"IF A AND NOT B OR C", "K10'IF'(N/F'A' O'AND' O'NOT' N/F'B' O'OR' N/F'C')"},
        {"IF A<>B OR A<=B OR A>=C**2;1/3",
         "K10'IF'(N/F'A' O'<>' N/F'B' O'OR' N/F'A' O'<=' N/F'B' O'OR' N/F'A' O'>=' "
         "N/F'C' O'**' "
         "C/I O';' C/I O'/' C/I)"},
        {"A=1 : B=2", "N/F'A' O'=' C/I : N/F'B' O'=' C/I"},
        {"PRINT A : B", "K29'PRINT'(N/F'A') : N/F'B'"},
        {"CLS :PRINT", "K20'CLS' : K29'PRINT'"},
        {"LOOP::", "L"},
        {"GOTO LOOP::", "K9'GOTO'(L)"},
        {"A:B=1", "N/F'A:B' O'=' C/I"},
        {"A.NAME$=M0", "N/S'A.NAME$' O'=' N/F'M0'"},
        {"INT%=INT(X)", "N/I'INT%' O'=' K89/I'INT'(N/F'X')"},
        {"ABCDEFGHIJKLM=1", "N/F'ABCDEFGHIJKLM' O'=' C/I"},
        {"LOADM \"C:\\ZEL\\SUBS.ZOB\"", "K152'LOADM'(C/S'SUBS.ZOB')"},
        {"LOADM \"B:A_LONG_MODULE_NAME\"", "K152'LOADM'(C/S'A_LONG_MODULE_NAME')"},
        {"PRINT \"A:B\",\"\"", "K29'PRINT'(C/S , C/S)"},
        // An empty '()' first in a level takes that level's open-child
        // flag: what follows are siblings of the level's token, and
        // the level's ')' or ':' then climbs one level further (never
        // above the top level).
        {"A(()) B", "N/F()'A' N/F'B'"},
        {"PRINT A(()B),C", "K29'PRINT'(N/F()'A' N/F'B') , N/F'C'"},
        {"F:(A(()B),C)", "P/F'F:'(N/F()'A' N/F'B') , N/F'C'"},
        {"PRINT () : B", "K29'PRINT' : N/F'B'"},
    });
}

TEST_F(TokenizerTest, ConstantsGetTheirTypes) {
    run_cases({
        {"X=32767", "N/F'X' O'=' C/I"},
        {"X=-32768", "N/F'X' O'=' O'-' C/I"},
        {"X=( - 32768)", "N/F'X' O'=' O'-' C/I"},
        {"X=3-32768", "N/F'X' O'=' C/I O'-' C/L"},
        {"-32768", "O'-' C/L"},
        {"X=32768", "N/F'X' O'=' C/L"},
        {"X=32768", "N/F'X' O'=' C/F", "", MACHINE_QV_JW},
        {"X=32768", "N/F'X' O'=' C/F", "", MACHINE_NJ},
        {"X=2147483647,-2147483648", "N/F'X' O'=' C/L , O'-' C/L"},
        {"X=2147483648", "N/F'X' O'=' C/F"},
        {"X=12345678901", "N/F'X' O'=' C/F"},
        {"X=1.5E-3+.5+2E+4", "N/F'X' O'=' C/F O'+' C/F O'+' C/F"},
        {"X=$FFFF+$10000", "N/F'X' O'=' C/I O'+' C/L"},
        {"X=$10000", "N/F'X' O'=' C/F", "", MACHINE_NJ},
        {"X=&7FFFFFFF", "N/F'X' O'=' C/L"},
        {"X=A+10%", "N/F'X' O'=' N/F'A' O'+' C/I O'%'"},
        {"PRINT %A", "K29'PRINT'(C/I)"},
        {"%%", "C/I"},
        {"X=10%", "N/F'X' O'=' C/I O'%'"},
        {"PRINT 10%A", "K29'PRINT'(C/I C/I)"},
    });
}

TEST_F(TokenizerTest, CallsFromStringsAreRewrittenIntoCallTokens) {
    run_cases({
        {"X=@$(N$):(A,B)", "N/F'X' O'=' @/S(N/S'N$' , N/F'A' , N/F'B')"},
        {"@%(\"P\"+A$):", "@/I(C/S O'+' N/S'A$')"},
        {"@&(F$(1)):(G(2))", "@/L(N/S()'F$'(C/I) , N/F()'G'(C/I))"},
        // The call's level ends at the next ':', as a keyword's does.
        {"X=@(N$):(A) : PRINT X", "N/F'X' O'=' @/F(N/S'N$' , N/F'A') : K29'PRINT'(N/F'X')"},
        {"X=@(N$):(A)", "N/F'X' O'=' @/F(N/S'N$' , N/F'A')", "", MACHINE_DK_G},
        {"X=@(N$):(A)", "N/F'X' O'=' N/S'N$' : N/F'A'", "Error: Unexpected character '@' in line\n",
         MACHINE_DK},
        {"X=@*(N$):(A)", "N/F'X' O'='", "Error: Syntax error in procedure call from string\n"},
        {"@N$", "N/S'N$'", "Error: Syntax error in procedure call from string\n"},
        {"@(N$)+1", "N/S'N$' O'+' C/I", "Error: Syntax error in procedure call from string\n"},
        {"@(N$):(A", "N/S'N$' , N/F'A'", "Error: Syntax error in procedure call from string\n"},
    });
    std::string line = "@$(N$):(A,B)";
    tok_tokenize_line(program, nullptr, line.data(), TOK_MODE_SOURCE);
    EXPECT_EQ(line, "   N$  ,A,B ");
}

TEST_F(TokenizerTest, LexicalErrorsAndWhereTheLineGoesOn) {
    run_cases({
        {"X=12AB+1", "N/F'X' O'=' O'+' C/I", "Error: Invalid number '12AB' given\n"},
        {"X=$", "N/F'X' O'='", "Error: Invalid hexadecimal number '' given\n"},
        {"X=$FG+1", "N/F'X' O'=' O'+' C/I", "Error: Invalid hexadecimal number 'FG' given\n"},
        {"ABCDEFGHIJKLMN=1", "O'=' C/I", "Error: Identifier 'ABCDEFGHIJKLMN' too long\n"},
        {"X*:=1", "N/F'X' O'*' : O'=' C/I"},
        {"X*:", "", "Error: Invalid procedure name 'X*:' given\n", TARGET_WORK_OUT,
         TOK_MODE_EXTENSION},
        {"X=%", "N/F'X' O'='", "Error: Character expected after % sign\n"},
        {"X=\"ABC", "N/F'X' O'='", "Error: Missing \" in line\n"},
        {")A", "", "Error: Mismatched ')' in line\n"},
        {"A) B", "N/F'A'", "Error: Mismatched ')' in line\n"},
        {"F:(1 : 2)", "P/F'F:'(C/I)", "Error: Unexpected separator ':' in line\n"},
        {"A(1 : 2)", "N/F()'A'(C/I)", "Error: Unexpected separator ':' in line\n"},
        {"X=(1 : 2)", "N/F'X' O'=' C/I", "Error: Unexpected separator ':' in line\n"},
        {"X=Y?Z", "N/F'X' O'=' N/F'Y'", "Error: Unexpected character '?' in line\n"},
        {"X=a", "N/F'X' O'='", "Error: Unexpected character 'a' in line\n"},
        {"X='A", "N/F'X' O'='", "Error: Unexpected character ''' in line\n"},
        {"X=\x82Y", "N/F'X' O'='", "Error: Unexpected character '\x82' in line\n"},
        {"X=\nY", "N/F'X' O'='", "Error: Unexpected character '\n' in line\n"},
        {"A&=1", "N/F'A' O'=' C/I", "Error: Unexpected character '&' in line\n", MACHINE_NJ},
        {"X=&FF+1", "N/F'X' O'=' O'+' C/I", "Error: Unexpected character '&' in line\n",
         MACHINE_QV_JW},
        {"PRINT #1,A", "K29'PRINT'(C/I , N/F'A')", "Error: Unexpected character '#' in line\n",
         MACHINE_QV_JW},
        {"PRINT #1,A", "K29'PRINT'(C/I , N/F'A')", "", MACHINE_DK},
        {"X=GCREATE(1)", "N/F'X' O'=' N/F()'GCREATE'(C/I)", "", MACHINE_QV_JW},
        {"X=INT(Y)", "N/F'X' O'=' K89/L'INT'(N/F'Y')", "", MACHINE_DK_W},
    });
}

// A NUL byte of the line (PP_NUL as the preprocessor delivers it) is an
// unexpected character whose message holds the NUL, wherever it stands;
// the line goes on after it, in both modes.
TEST_F(TokenizerTest, NulBytesAreReportedAndTheLineGoesOn) {
    const std::string error = std::string("Error: Unexpected character '") + '\0' + "' in line\n";
    const std::string nul(1, PP_NUL);
    struct NulCase {
        std::string line;
        std::string tree;
        int errors;
        int mode;
    };
    const NulCase cases[] = {
        {"X=G%" + nul + "NOSUCH:(1,2,3)", "N/F'X' O'=' N/I'G%' P/F'NOSUCH:'(C/I , C/I , C/I)", 1,
         TOK_MODE_SOURCE},
        {"AB" + nul + "CD", "N/F'AB' N/F'CD'", 1, TOK_MODE_SOURCE},
        {"PRINT \"A" + nul + "B" + nul + "\",1", "K29'PRINT'(C/S , C/I)", 2, TOK_MODE_SOURCE},
        {"X=%" + nul + "+1", "N/F'X' O'=' C/I O'+' C/I", 1, TOK_MODE_SOURCE},
        {"F:(A" + nul + ",B)", "P/F'F:'(N/F'A' , N/F'B')", 1, TOK_MODE_EXTENSION},
        {"PRINT 1 REM " + nul, "K29'PRINT'(C/I)", 0, TOK_MODE_SOURCE},
    };
    for (const NulCase& c : cases) {
        fake.out.clear();
        EXPECT_EQ(tokenize(c.line, c.mode), c.tree) << c.line;
        std::string expected;
        for (int i = 0; i < c.errors; ++i)
            expected += error;
        EXPECT_EQ(fake.out, expected) << c.line;
    }
}

TEST_F(TokenizerTest, ExtensionModeAcceptsRestAndAnyType) {
    run_cases({
        {"MYEXT%:(A$,B%,C*,D(),...)",
         "P/I'MYEXT%:'(N/S'A$' , N/I'B%' , N/*'C*' , N/F()'D' , N/R'...')", "", TARGET_WORK_OUT,
         TOK_MODE_EXTENSION},
        {"F:(C*,...)", "P/F'F:'(N/F'C' O'*' , C/F)"},
    });
}

// Targets that have every construct are narrowed to the ones that do.
TEST_F(TokenizerTest, WorkingOutTheTargetNarrowsTheMask) {
    struct MaskCase {
        const char* line;
        std::int16_t mask;
    };
    const MaskCase cases[] = {
        {"X=1", 0xFF},
        {"PRINT 1", 0x3F},
        {"A&=1", 0x3C},
        {"CALC&:", 0x3C},
        {"X=&FF", 0x3C},
        {"PRINT #1", 0x3C},
        {"X=@(N$):", 0x38},
        {"X=@&(N$):", 0x38},
        {"X=32768+$10000", 0xFF},
        {"PROC A: : ENDP", 0xFF},
        {"X=GCREATE(1)", 0x38},
    };
    for (const MaskCase& c : cases) {
        settings = Settings{};
        tokenize(c.line);
        EXPECT_EQ(settings.machine_mask, c.mask) << c.line;
    }
    EXPECT_EQ(fake.out, "");
}

TEST_F(TokenizerTest, NinetyNineLevelsFitAndTheHundredthIsTooComplex) {
    const std::string open(99, '(');
    const std::string close(99, ')');
    EXPECT_EQ(tokenize("X=" + open + "1" + close + "+2"), "N/F'X' O'=' C/I O'+' C/I");
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(tokenize("X=" + open + "(1" + close + ")"), "N/F'X' O'='");
    EXPECT_EQ(fake.out, "Error: Line too complex to parse\n");

    // Nested subscripts: the hundredth name stays, its level cannot open.
    fake.out.clear();
    std::string arrays;
    for (int i = 0; i < 100; ++i)
        arrays += "A(";
    tokenize(arrays + "1");
    EXPECT_EQ(fake.out, "Error: Line too complex to parse\n");
    int depth = 0;
    const Token* t = program.tokens.first;
    for (; t->first_child != nullptr; t = t->first_child)
        ++depth;
    EXPECT_EQ(depth, 99);
    EXPECT_EQ(t->kind, TOK_NAME) << "the hundredth A has no child";
}

// Lines as the passes read them: messages carry the preprocessor's file and
// line (the comment line is not delivered, but still counted).
TEST_F(TokenizerTest, MessagesArePositionedAtThePreprocessorsLine) {
    fake.add_file("T.ZEL", "REM first\r\nx=1 : PRINT ?\r\nX=GCREATE(1)\r\n");
    settings.target_machine = MACHINE_QV_JW;
    program.keywords.declaration_pass_active = true;
    std::string name = "T.ZEL";
    std::vector<std::string> trees;
    {
        PpReader reader;
        ASSERT_EQ(reader.open(fake, name, program.pp_options(), program), PP_OK);
        ReadingScope reading(program, reader);
        char line[512];
        while (reader.read_source_line(line, PP_UPPER_CASE) == PP_OK) {
            tok_tokenize_line(program, reader.get(), line, TOK_MODE_SOURCE);
            trees.push_back(dump_level(program.tokens.first, nullptr));
        }
    }
    EXPECT_EQ(trees, (std::vector<std::string>{
                         "N/F'X' O'=' C/I : K29'PRINT'",
                         "N/F'X' O'=' N/F()'GCREATE'(C/I)",
                     }));
    EXPECT_EQ(fake.out,
              "Error T.ZEL 2: Unexpected character '?' in line\n"
              "Warning T.ZEL 3: GCREATE is a keyword in other ZEL versions\n");
}

using TokenizerMemory = ProgramTest;

TEST_F(TokenizerMemory, EachLineReleasesTheLineBefore) {
    std::string line;
    for (int i = 0; i < 60; ++i)
        line += "PRINT A(1),B$:";
    line.pop_back();
    long live_after_one = 0;
    for (int i = 0; i < 100; ++i) {
        std::string copy = line;
        tok_tokenize_line(program, nullptr, copy.data(), TOK_MODE_SOURCE);
        if (i == 0)
            live_after_one = fake.live_blocks();
    }
    EXPECT_GT(live_after_one, 2) << "the line needs several blocks";
    EXPECT_EQ(fake.live_blocks(), live_after_one) << "one line's blocks only";
    program.tokens.release();
    EXPECT_EQ(fake.live_blocks(), 0);
    EXPECT_EQ(program.tokens.first, nullptr);

    // The Arena record, then its first block.
    for (long n = 1; n <= 2; ++n) {
        fake.out.clear();
        fake.fail_allocation_at(n);
        std::string one = "A";
        EXPECT_THROW(tok_tokenize_line(program, nullptr, one.data(), TOK_MODE_SOURCE), FatalError);
        EXPECT_EQ(fake.out, "Error: Insufficent memory to continue\n\n") << n;
    }
}

}  // namespace
}  // namespace zs
