// The #if evaluator over a table of expressions: values, precedence and
// grouping, every status, and the stack limits at their edges.
#include "preproc/if_expr.h"

#include <gtest/gtest.h>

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

    // Each pending value waits under a pending operator.
    auto chain = [](int values) {
        std::string s = "1";
        for (int i = 1; i < values; ++i)
            s = "1+(" + s + ")";
        return s;
    };
    EXPECT_EQ(eval(chain(30), value), PPX_OK);
    EXPECT_EQ(value, 30);
    std::string many;  // left grouping reduces as it goes: any length evaluates
    for (int i = 0; i < 70; ++i)
        many += "1+";
    many += "1";
    EXPECT_EQ(eval(many, value), PPX_OK);
    EXPECT_EQ(value, 71);
}

}  // namespace
}  // namespace zs
