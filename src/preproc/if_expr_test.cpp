// The #if evaluator over a table of expressions: values, precedence and
// grouping, every status, and the stack limits at their edges.
#include "preproc/if_expr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zs {
namespace {

struct Case {
    std::string text;
    int status;
    std::int32_t value;  // looked at after PPX_OK only
};

TEST(IfExpr, ValuesAndStatuses) {
    const Case cases[] = {
        {"", PPX_EMPTY, 0},
        {"  \t ", PPX_EMPTY, 0},
        {"1 < 2", PPX_OK, -1},
        {"2 < 1", PPX_OK, 0},
        {"2 >= 2", PPX_OK, -1},
        {"2 <= 1", PPX_OK, 0},
        {"3 > 2", PPX_OK, -1},
        {"(1 == 1) + 1", PPX_OK, 0},
        {"1 != 1", PPX_OK, 0},
        {"!5", PPX_OK, 0},
        {"!0", PPX_OK, 1},
        {"~0", PPX_OK, -1},
        {"- -3", PPX_OK, 3},
        {"+3", PPX_OPERAND_EXPECTED, 0},
        {"1 - 2 - 3", PPX_OK, -4},
        {"2 * 3 + 4", PPX_OK, 10},
        {"2 + 3 * 4", PPX_OK, 14},
        {"-7 / 2", PPX_OK, -3},
        {"2 - (1 && 0)", PPX_OK, 2},
        {"5 - (0 || 3)", PPX_OK, 4},
        {"1 || 0 && 0", PPX_OK, 1},
        {"6 & 3 | 8 ^ 1", PPX_OK, 11},
        {"1 | 2 == 2", PPX_OK, -1},
        {"7 / 0", PPX_DIVIDE_BY_ZERO, 0},
        {"0 && 1/0", PPX_DIVIDE_BY_ZERO, 0},
        {"010", PPX_OK, 8},
        {"0x1f", PPX_OK, 31},
        {"0x1F", PPX_OK, 31},
        {"5L", PPX_OK, 5},
        {"5l+1", PPX_OK, 6},
        {"08", PPX_OPERATOR_EXPECTED, 0},
        {"1 2", PPX_OPERATOR_EXPECTED, 0},
        {"1 (", PPX_OPERATOR_EXPECTED, 0},
        {"0X1F", PPX_BAD_TOKEN, 0},
        {"0x", PPX_BAD_TOKEN, 0},
        {"2147483639", PPX_OK, 2147483639},
        {"2147483640", PPX_BAD_TOKEN, 0},
        {"2147483639 * 2", PPX_OK, -18},
        {"-2147483639 - 10", PPX_OK, 2147483647},
        {"1 +", PPX_OPERAND_EXPECTED, 0},
        {"()", PPX_OPERAND_EXPECTED, 0},
        {"(1", PPX_UNBALANCED, 0},
        {"((1)", PPX_UNBALANCED, 0},
        {"1)", PPX_BAD_TOKEN, 0},
        {"0 = 1", PPX_BAD_TOKEN, 0},
        {"1 % 2", PPX_BAD_TOKEN, 0},
        {"A", PPX_BAD_TOKEN, 0},
        {"((2))*(3)", PPX_OK, 6},
        // Each infix class against its neighbours, in both orders: a
        // wrong grouping gives another value.
        {"0 && 1 || 1", PPX_OK, 1},
        {"0 && 0 | 1", PPX_OK, 0},
        {"2 | 1 && 0", PPX_OK, 0},
        {"1 | 2 ^ 3", PPX_OK, 1},
        {"3 ^ 2 | 1", PPX_OK, 1},
        {"6 ^ 3 & 5", PPX_OK, 7},
        {"6 & 3 ^ 3", PPX_OK, 1},
        {"1 & 3 == 3", PPX_OK, 1},
        {"2 == 2 & 1", PPX_OK, 1},
        {"1 == 2 < 3", PPX_OK, 0},
        {"0 < 1 == -1", PPX_OK, -1},
        {"1 < 0 + 2", PPX_OK, -1},
        {"2 + 1 > 2", PPX_OK, -1},
        {"8 - 4 / 2", PPX_OK, 6},
        {"1 < 2 && 3", PPX_OK, 1},
        // Left grouping within a class.
        {"1 == 2 == 0", PPX_OK, -1},
        {"1 != 1 != 0", PPX_OK, 0},
        {"1 != 2 == 0", PPX_OK, 0},
        {"3 > 2 > 1", PPX_OK, 0},
        {"1 < 2 >= 0", PPX_OK, 0},
        {"1 - 2 + 3", PPX_OK, 2},
        {"8 / 4 / 2", PPX_OK, 1},
        {"7 / 2 * 2", PPX_OK, 6},
        {"2 * 3 / 4", PPX_OK, 1},
        // Prefix operators bind tighter than every infix one, and stack.
        {"!0 * 5", PPX_OK, 5},
        {"~0 + 2", PPX_OK, 1},
        {"- 1 == -1", PPX_OK, -1},
        {"1 + -2 * 3", PPX_OK, -5},
        {"2 * -3", PPX_OK, -6},
        {"2 * !0", PPX_OK, 2},
        {"2 * ~1", PPX_OK, -4},
        {"2--1", PPX_OK, 3},
        {"2---1", PPX_OK, 1},
        {"-2-1", PPX_OK, -3},
        {"!!5", PPX_OK, 1},
        {"~~5", PPX_OK, 5},
        {"-!0", PPX_OK, -1},
        {"!-1", PPX_OK, 0},
        {"1 - !0", PPX_OK, 0},
        {"~5", PPX_OK, -6},
        {"-(1+2)*3", PPX_OK, -9},
        {"!(0)", PPX_OK, 1},
        {"-(-(1))", PPX_OK, 1},
        {"(-3)", PPX_OK, -3},
        {"(1)-1", PPX_OK, 0},
        // Longest match first, and "-" read by what is expected.
        {"!=1", PPX_OPERAND_EXPECTED, 0},
        {"1 !=! 0", PPX_OK, 0},
        {"1 <=- 1", PPX_OK, 0},
        {"1<-1", PPX_OK, 0},
        {"2>=-2", PPX_OK, -1},
        {"1--1", PPX_OK, 2},
        {"!-0", PPX_OK, 1},
        {"~-1", PPX_OK, 0},
        // Truth values: comparisons give -1, && || ! give 1.
        {"(2 > 1) * 5", PPX_OK, -5},
        {"(1 != 2) & 255", PPX_OK, 255},
        {"(1 < 2) ^ -1", PPX_OK, 0},
        {"(1 || 0) + 1", PPX_OK, 2},
        {"(1 && 1) * 5", PPX_OK, 5},
        {"5 || 0", PPX_OK, 1},
        {"0 || 0", PPX_OK, 0},
        {"-1 && 2", PPX_OK, 1},
        {"2 && 0", PPX_OK, 0},
        {"5 && 3 | 4", PPX_OK, 1},
        {"12 & 10", PPX_OK, 8},
        {"12 | 3", PPX_OK, 15},
        {"12 ^ 10", PPX_OK, 6},
        // Wrapping and signed comparison.
        {"65536 * 65536", PPX_OK, 0},
        {"65536 * 32768", PPX_OK, INT32_MIN},
        {"-(65536 * 32768)", PPX_OK, INT32_MIN},
        {"65536 * 32768 - 1", PPX_OK, 2147483647},
        {"(65536 * 32768) / -1", PPX_OK, INT32_MIN},
        {"2147483639 + 8", PPX_OK, 2147483647},
        {"65536 * 32768 < 0", PPX_OK, -1},
        {"-1 < 1", PPX_OK, -1},
        // Division truncates toward zero; a zero divisor fails wherever it is,
        // unless a number or a bad token ends the evaluation first.
        {"7 / -2", PPX_OK, -3},
        {"-7 / -2", PPX_OK, 3},
        {"0 / 5", PPX_OK, 0},
        {"0 / 0", PPX_DIVIDE_BY_ZERO, 0},
        {"1 / (2 - 2)", PPX_DIVIDE_BY_ZERO, 0},
        {"1 / 0 + 1", PPX_DIVIDE_BY_ZERO, 0},
        {"5 / 0 == 0", PPX_DIVIDE_BY_ZERO, 0},
        {"1 || 1/0", PPX_DIVIDE_BY_ZERO, 0},
        {"(1/0", PPX_DIVIDE_BY_ZERO, 0},
        {"(1/0)", PPX_DIVIDE_BY_ZERO, 0},
        {"1/0 +", PPX_DIVIDE_BY_ZERO, 0},
        {"1/0 1", PPX_OPERATOR_EXPECTED, 0},
        {"1/0 (", PPX_OPERATOR_EXPECTED, 0},
        {"1/0)", PPX_BAD_TOKEN, 0},
        {"1/0 %", PPX_BAD_TOKEN, 0},
        // Numbers: bases, the l suffix, and the edges of the conversion.
        {"0", PPX_OK, 0},
        {"00", PPX_OK, 0},
        {"007", PPX_OK, 7},
        {"0777", PPX_OK, 511},
        {"09", PPX_OPERATOR_EXPECTED, 0},
        {"02147483647", PPX_OPERATOR_EXPECTED, 0},
        {"017777777767", PPX_OK, 2147483639},
        {"017777777770", PPX_BAD_TOKEN, 0},
        {"020000000000", PPX_BAD_TOKEN, 0},
        {"0x0", PPX_OK, 0},
        {"0xAbC", PPX_OK, 2748},
        {"0x00000001", PPX_OK, 1},
        {"0x7FFFFFEF", PPX_OK, 2147483631},
        {"0x7FFFFFF0", PPX_BAD_TOKEN, 0},
        {"0xffffffff", PPX_BAD_TOKEN, 0},
        {"0xg", PPX_BAD_TOKEN, 0},
        {"0x1g", PPX_BAD_TOKEN, 0},
        {"1000000000", PPX_OK, 1000000000},
        {"-2147483639", PPX_OK, -2147483639},
        {"2147483649", PPX_BAD_TOKEN, 0},
        {"9999999999", PPX_BAD_TOKEN, 0},
        {"0x10L", PPX_OK, 16},
        {"010l", PPX_OK, 8},
        {"1L2", PPX_OPERATOR_EXPECTED, 0},
        {"5LL", PPX_BAD_TOKEN, 0},
        {"5 L", PPX_BAD_TOKEN, 0},
        {"1a", PPX_BAD_TOKEN, 0},
        {"1.5", PPX_BAD_TOKEN, 0},
        {"00000000000000000000000000000001", PPX_OK, 1},          // 32 characters
        {"000000000000000000000000000000001", PPX_BAD_TOKEN, 0},  // 33
        {"0x000000000000000000000000000001", PPX_OK, 1},
        {"0x0000000000000000000000000000001", PPX_BAD_TOKEN, 0},
        // Parentheses.
        {"(((1)))", PPX_OK, 1},
        {"(1))", PPX_BAD_TOKEN, 0},
        {")", PPX_BAD_TOKEN, 0},
        {")(", PPX_BAD_TOKEN, 0},
        {"(1)+(2", PPX_UNBALANCED, 0},
        {"1+(2*(3-1)", PPX_UNBALANCED, 0},
        {"(1 + 2", PPX_UNBALANCED, 0},
        {"(", PPX_OPERAND_EXPECTED, 0},
        {"((", PPX_OPERAND_EXPECTED, 0},
        {"(-", PPX_OPERAND_EXPECTED, 0},
        {"(1 +", PPX_OPERAND_EXPECTED, 0},
        {"(1 + )", PPX_OPERAND_EXPECTED, 0},
        {"1 + (", PPX_OPERAND_EXPECTED, 0},
        {"(1)(2)", PPX_OPERATOR_EXPECTED, 0},
        {"(1) 2", PPX_OPERATOR_EXPECTED, 0},
        {"((1) 2", PPX_OPERATOR_EXPECTED, 0},
        // Empty and trailing or misplaced operators.
        {"\r\n\v\f", PPX_EMPTY, 0},
        {"\f1\v+\r2\n", PPX_OK, 3},
        {"-", PPX_OPERAND_EXPECTED, 0},
        {"!", PPX_OPERAND_EXPECTED, 0},
        {"1 *", PPX_OPERAND_EXPECTED, 0},
        {"1 &&", PPX_OPERAND_EXPECTED, 0},
        {"* 1", PPX_OPERAND_EXPECTED, 0},
        {"1 + +3", PPX_OPERAND_EXPECTED, 0},
        {"(+1)", PPX_OPERAND_EXPECTED, 0},
        {"1 && && 1", PPX_OPERAND_EXPECTED, 0},
        {"1 &&& 1", PPX_OPERAND_EXPECTED, 0},
        {"1 ||| 2", PPX_OPERAND_EXPECTED, 0},
        {"1 ** 2", PPX_OPERAND_EXPECTED, 0},
        {"1 // 2", PPX_OPERAND_EXPECTED, 0},
        {"1 <> 2", PPX_OPERAND_EXPECTED, 0},
        {"1 !", PPX_OPERATOR_EXPECTED, 0},
        {"1 ! = 2", PPX_OPERATOR_EXPECTED, 0},
        {"1 ~ 2", PPX_OPERATOR_EXPECTED, 0},
        // Operators the evaluator does not know: shifts fail as two
        // comparisons, the rest as bad tokens.
        {"1 << 2", PPX_OPERAND_EXPECTED, 0},
        {"8 >> 1", PPX_OPERAND_EXPECTED, 0},
        {"1 ? 2 : 3", PPX_BAD_TOKEN, 0},
        {"1 ? 2 : 3 ? 4 : 5", PPX_BAD_TOKEN, 0},
        {"1 : 2", PPX_BAD_TOKEN, 0},
        {"1, 2", PPX_BAD_TOKEN, 0},
        {"1 === 1", PPX_BAD_TOKEN, 0},
        {"1 => 0", PPX_BAD_TOKEN, 0},
        {"1 =< 2", PPX_BAD_TOKEN, 0},
        {"1 + % 2", PPX_BAD_TOKEN, 0},
        {"% 1", PPX_BAD_TOKEN, 0},
        {"1 2 %", PPX_OPERATOR_EXPECTED, 0},
        {"1 % 2 2", PPX_BAD_TOKEN, 0},
        {"'1'", PPX_BAD_TOKEN, 0},
        {"\"1\"", PPX_BAD_TOKEN, 0},
        {"#1", PPX_BAD_TOKEN, 0},
        {"1 + A", PPX_BAD_TOKEN, 0},
    };
    for (const Case& c : cases) {
        const char* pos = c.text.c_str();
        std::int32_t value = 12345;
        int status = ppx_evaluate(pos, value);
        EXPECT_EQ(status, c.status) << "expression: " << c.text;
        if (status == PPX_OK && c.status == PPX_OK) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(IfExpr, StackLimits) {
    auto nested = [](int n) {
        return std::string(static_cast<std::size_t>(n), '(') + "1" +
               std::string(static_cast<std::size_t>(n), ')');
    };
    auto eval = [](const std::string& text, std::int32_t& value) {
        const char* pos = text.c_str();
        return ppx_evaluate(pos, value);
    };
    std::int32_t value = 0;
    EXPECT_EQ(eval(nested(61), value), PPX_OK);
    EXPECT_EQ(eval(nested(62), value), PPX_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(eval(nested(63), value), PPX_TOO_COMPLEX);
    // The limit counts every pending operator, prefix ones too, and
    // ends the evaluation before the missing operand is noticed.
    EXPECT_EQ(eval(std::string(62, '-') + "1", value), PPX_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(eval(std::string(62, '!') + "0", value), PPX_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(eval(std::string(63, '-') + "1", value), PPX_TOO_COMPLEX);
    EXPECT_EQ(eval(std::string(62, '('), value), PPX_OPERAND_EXPECTED);
    EXPECT_EQ(eval(std::string(63, '('), value), PPX_TOO_COMPLEX);

    // Each pending value waits under a pending operator.
    auto chain = [](int values) {
        std::string s = "1";
        for (int i = 1; i < values; ++i)
            s = "1+(" + s + ")";
        return s;
    };
    EXPECT_EQ(eval(chain(30), value), PPX_OK);
    EXPECT_EQ(value, 30);
    EXPECT_EQ(eval(chain(32), value), PPX_OK);  // 62 operators pending
    EXPECT_EQ(value, 32);
    EXPECT_EQ(eval(chain(33), value), PPX_TOO_COMPLEX);
    std::string many;  // left grouping reduces as it goes: any length evaluates
    for (int i = 0; i < 70; ++i)
        many += "1+";
    many += "1";
    EXPECT_EQ(eval(many, value), PPX_OK);
    EXPECT_EQ(value, 71);
}

}  // namespace
}  // namespace zs
