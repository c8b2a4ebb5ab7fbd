// Expansion through whole lines: object-like and function-like macros,
// arguments and call levels, '##', strings, the room of the buffer, #if
// mode, chains of any depth, and the budget that keeps pathological
// definitions finite.
#include "preproc/macro_expand.h"

#include "base/hash_table.h"
#include "preproc/preproc_fixture.h"

namespace zs::pp_test {
namespace {

class MacroExpand : public PpTest {
  protected:
    // Expands `line` after the definitions (one per line, without #define).
    std::string expand(const std::string& defines, const std::string& line, bool if_mode = false,
                       bool c_quotes = false) {
        open("", c_quotes);
        for (std::size_t from = 0; from < defines.size();) {
            std::size_t nl = std::min(defines.find('\n', from), defines.size());
            std::string one = defines.substr(from, nl - from);
            from = nl + 1;
            EXPECT_EQ(pp_dir_define(pp_, one.c_str(), 0), PP_OK) << one;
        }
        char out[PP_LINE_SIZE];
        std::int32_t level = if_mode ? PP_IF_CALL_LEVEL : PP_LINE_CALL_LEVEL;
        int n = pp_expand(pp_, out, PP_LINE_SIZE, line.c_str(), level, if_mode);
        EXPECT_EQ(level, if_mode ? PP_IF_CALL_LEVEL : PP_LINE_CALL_LEVEL) << line;
        EXPECT_EQ(argument_macros(), 0) << "argument macros left after " << line;
        if (n == PP_EXPANSION_TOO_LONG)
            return "<too long>";
        if (n < 0)
            return "<failed>";
        EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
        return out;
    }
    int argument_macros() {
        int count = 0;
        txt_hash_for_each(
            *pp_->macros,
            [](void* data, void* context) {
                if (static_cast<Macro*>(data)->name[0] == PARAM_MARK)
                    ++*static_cast<int*>(context);
                return 0;
            },
            &count);
        return count;
    }
};

TEST_F(MacroExpand, Lines) {
    struct Case {
        std::string defines;
        std::string line;
        std::string expanded;
    };
    const std::string long_arg(60, 'Z');
    const Case cases[] = {
        {"N 10", "X=N+1", "X=10+1"},
        {"N 10", "PRINT \"N\" N", "PRINT \"N\" 10"},
        {"N 10", "NN N_ N1 N", "NN N_ N1 10"},
        {"SQ(a) a*a", "SQ(3)", "3*3"},
        {"N 10\nSQ(a) a*a", "SQ(N)", "10*10"},
        {"SQ(a) a*a", "SQ((1,2))", "(1,2)*(1,2)"},
        {"SQ(a) a*a", "SQ()", "*"},
        {"SQ(a) a*a", "SQ( 1 )", "1 *1 "},
        {"SQ(a) a*a", "SQ(" + long_arg + ")", long_arg + "*" + long_arg},
        {"E", "A=1 E", "A=1 "},
        {"E", "E A=1", " A=1"},
        {"P(a,b) a##b", "P(X,Y)",
         "X\x03\x03"
         "1\x03"},
        {"CAT X##Y", "CAT", "XY"},
        {"J A##", "J", "A"},
        {"J A##+B", "J", "A+B"},
        {"F() 1", "F()", "1"},
        {"G(b) b\nF(a) G(a)", "F(1) F(2)", "1 2"},
        {"G(b) b\nF(a) G(a)\nH(x) [x]", "H(F(1))", "[1]"},
        {"G(b) b\nF(a) G(a)", "G(F(1))", "1"},
        {"ADD(a,b) a+b\nTWICE(x) ADD(x,x)", "TWICE(ADD(1,2))", "1+2+1+2"},
        {"ID(x) x\nN 5", "ID(ID(ID(N)))", "5"},
        {"S(x) \"x\" x", "S(1)", "\"x\" 1"},
        {"", "A 'B' C", "A 'B' C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand(c.defines, c.line), c.expanded) << c.defines << " / " << c.line;
        EXPECT_TRUE(messages.empty()) << c.line << ": " << messages.front();
        reader_.close();
        pp_ = nullptr;
    }
}

TEST_F(MacroExpand, FailedCallsAreReported) {
    struct Case {
        std::string defines;
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"SQ(a) a*a", "SQ (3)", "3 MAIN.ZEL 0: Expected ( after macro call"},
        {"SQ(a) a*a", "X=SQ", "3 MAIN.ZEL 0: Expected ( after macro call"},
        {"SQ(a) a*a\nT SQ", "T(1)", "3 MAIN.ZEL 0: Expected ( after macro call"},
        {"SQ(a) a*a", "SQ(1,2)", "3 MAIN.ZEL 0: Bad macro argument list '(1,2)'"},
        {"SQ(a) a*a", "SQ(1", "3 MAIN.ZEL 0: Bad macro argument list '(1'"},
        {"F() 1", "F(2) x", "3 MAIN.ZEL 0: Bad macro argument list '(2) x'"},
        {"F(a,b) a", "F(1)", "3 MAIN.ZEL 0: Bad macro argument list '(1)'"},
        {"", "PRINT \"A", "2 MAIN.ZEL 0: Mismatched \" or '"},
        {"Q(a) a \"", "Q(1)", "2 MAIN.ZEL 0: Mismatched \" or '"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand(c.defines, c.line), "<failed>") << c.line;
        EXPECT_EQ(messages, Lines{c.message}) << c.line;
        messages.clear();
        reader_.close();
        pp_ = nullptr;
    }
}

TEST_F(MacroExpand, OutputNeverExceedsTheRoom) {
    open("");
    std::string def = "M " + std::string(21, 'x');
    ASSERT_EQ(pp_dir_define(pp_, def.c_str(), 0), PP_OK);
    char out[PP_LINE_SIZE];
    auto run = [&](const std::string& line, int room) {
        std::memset(out, '#', sizeof out);
        std::int32_t level = PP_LINE_CALL_LEVEL;
        int n = pp_expand(pp_, out, room, line.c_str(), level, false);
        if (n >= 0) {
            EXPECT_LT(n, room);
        }
        for (int i = room; i < PP_LINE_SIZE; ++i)
            EXPECT_EQ(out[i], '#') << "written at " << i;
        return n;
    };
    // A line of 500 characters whose macro grows it by 20 does not fit.
    EXPECT_EQ(run(std::string(499, 'a') + " M", PP_LINE_SIZE), PP_EXPANSION_TOO_LONG);
    EXPECT_EQ(run(std::string(489, 'a') + " M", PP_LINE_SIZE), 511);  // exactly 511
    EXPECT_EQ(run(std::string(490, 'a') + " M", PP_LINE_SIZE), PP_EXPANSION_TOO_LONG);
    EXPECT_EQ(run("abc", 4), 3);
    EXPECT_EQ(run("abcd", 4), PP_EXPANSION_TOO_LONG);
    EXPECT_EQ(run("", 1), 0);
    // Punctuation and runs of white space are copied a character at a time:
    // they fit or fail at the same room as whole tokens.
    EXPECT_EQ(run("a+(b)", 6), 5);
    EXPECT_EQ(run("a+(b)", 5), PP_EXPANSION_TOO_LONG);
    EXPECT_EQ(run("a \t  b", 7), 6);
    EXPECT_EQ(run("a \t  b", 6), PP_EXPANSION_TOO_LONG);
    EXPECT_EQ(run("a    ", 6), 5);
    EXPECT_EQ(run("a    ", 5), PP_EXPANSION_TOO_LONG);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MacroExpand, IfMode) {
    EXPECT_EQ(expand("", "X + 1", true), "0 + 1");
    EXPECT_EQ(expand("E", "E", true), "1");
    EXPECT_EQ(expand("FE(x)", "FE(1)", true), "1(1)");
    EXPECT_EQ(expand("N 7\nF(a) a", "F(N) == 7", true), "7 == 7");
    EXPECT_EQ(expand("", "\"X\" 12", true), "\"X\" 12");
}

TEST_F(MacroExpand, EscapesWithCQuotes) {
    EXPECT_EQ(expand("", "\"\\101\\x41\\x4a\\q\\xZ\\\\101\"", false, true),
              "\"AAJ\\q\\xZ\\\\101\"");
    // A value of 0 would end the line: it stays as written.
    EXPECT_EQ(expand("", "'\\0\\x00' '\\7'", false, true), "'\\0\\x00' '\x07'");
    EXPECT_EQ(expand("", "\"\\101\"", false, false), "\"\\101\"");
}

TEST_F(MacroExpand, PathologicalDefinitionsEnd) {
    // Doubling through '##' writes nothing but would take 2^40 steps: the
    // budget of replacements ends it as a line that does not fit.
    std::string defines = "A0";
    for (int i = 1; i <= 40; ++i)
        defines += "\nA" + std::to_string(i) + " A" + std::to_string(i - 1) + "##A" +
                   std::to_string(i - 1);
    EXPECT_EQ(expand(defines, "A40"), "<too long>");
    EXPECT_TRUE(messages.empty());
}

// Chains are followed to any depth, with a stack of their own: an object-
// like chain of 100,000 macros, used twice on a line, and chains of calls
// nested far past the 200 levels that one byte of a mark can tell apart,
// whose arguments still reach the right call.
TEST_F(MacroExpand, ChainsOfAnyDepth) {
    constexpr int DEPTH = 100000;
    std::string chain;
    for (int i = 0; i < DEPTH; ++i)
        chain += "B" + std::to_string(i) + " B" + std::to_string(i + 1) + "\n";
    chain += "B" + std::to_string(DEPTH) + " end";
    EXPECT_EQ(expand(chain, "B0 + B0"), "end + end");
    EXPECT_EQ(expand(chain, "B99990"), "end");
    reader_.close();
    pp_ = nullptr;

    // Each call passes its arguments on, swapped, and adds one of its own:
    // the last one must see every level's argument in its place.
    constexpr int CALLS = 700;
    std::string calls;
    for (int i = 0; i < CALLS; ++i)
        calls += "F" + std::to_string(i) + "(a,b) F" + std::to_string(i + 1) + "(b,a)\n";
    calls += "F" + std::to_string(CALLS) + "(a,b) a-b";
    EXPECT_EQ(expand(calls, "F0(X,Y)"), "X-Y");  // an even number of swaps
    EXPECT_EQ(expand(calls, "F1(X,Y)"), "Y-X");
    EXPECT_EQ(expand(calls, "F0(F0(1,2),F1(3,4))"), "1-2-4-3");
    EXPECT_EQ(expand(calls, "F0(X,Y)", true), "0-0");
    EXPECT_TRUE(messages.empty());
}

// Expansion deeper than its first stack block takes one from the heap;
// without it the line fails with -10109 and no argument is left behind.
TEST_F(MacroExpand, NoMemoryForADeepExpansion) {
    std::string chain = "C(x) D0";
    for (int i = 0; i < 100; ++i)
        chain += "\nD" + std::to_string(i) + " D" + std::to_string(i + 1);
    open("");
    for (std::size_t from = 0; from < chain.size();) {
        std::size_t nl = std::min(chain.find('\n', from), chain.size());
        ASSERT_EQ(pp_dir_define(pp_, chain.substr(from, nl - from).c_str(), 0), PP_OK);
        from = nl + 1;
    }
    char out[PP_LINE_SIZE];
    std::int32_t level = PP_LINE_CALL_LEVEL;
    host_.fail_allocation_at(2);  // the argument's definition, then the stack's block
    EXPECT_EQ(pp_expand(pp_, out, PP_LINE_SIZE, "C(1)", level, false), PP_LINE_FAILED);
    EXPECT_EQ(level, PP_LINE_CALL_LEVEL);
    EXPECT_EQ(argument_macros(), 0);
    EXPECT_EQ(messages, Lines{"3 MAIN.ZEL 0: Insufficent memory to run pre-processor"});
}

}  // namespace
}  // namespace zs::pp_test
