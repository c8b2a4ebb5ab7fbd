// The evaluator's tables below must stay in step with each other: the
// token codes index `row_class` and `column_class`, whose values index
// `action_matrix`. The high nibble of a matrix byte is the action when an
// operand is expected, the low nibble when an operator is expected. Numbers
// never reach the matrix: they go straight to the value stack.
#include "preproc/if_expr.h"

#include <cstring>
#include <string_view>

#include "base/number_conversion.h"
#include "preproc/token_reader.h"

namespace zs {

namespace {

enum TokenCode : std::uint16_t {
    TOK_LT = 0,
    TOK_GT,
    TOK_LE,
    TOK_GE,
    TOK_NE,
    TOK_EQ,
    TOK_CLOSE,
    TOK_OPEN,
    TOK_MUL,
    TOK_DIV,
    TOK_ADD,
    TOK_SUB,
    TOK_NEG,
    TOK_LAND,
    TOK_AND,
    TOK_LOR,
    TOK_OR,
    TOK_NOT,
    TOK_XOR,
    TOK_COMPL,
    TOK_START,
    TOK_END,
};

// ORDER TokenCode
const std::uint16_t row_class[] = {7, 7, 7, 7, 6, 6, 10, 0, 9, 9,  8,
                                   8, 9, 2, 5, 1, 3, 9,  4, 9, 10, 0};
const std::uint16_t column_class[] = {7, 7, 7, 7, 6, 6, 10, 0, 9, 9,  8,
                                      8, 0, 2, 5, 1, 3, 0,  4, 0, 15, 11};

enum Action {
    ACT_ERROR = 0,
    ACT_SHIFT,
    ACT_ACCEPT,
    ACT_REDUCE,
    ACT_CLOSE,
    ACT_EMPTY,
    ACT_UNBALANCED
};

// ORDER row_class column_class
const std::uint8_t action_matrix[12][12] = {
    {0x10, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x04, 0x06},
    {0x10, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x03, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x03, 0x03, 0x03, 0x01, 0x01, 0x01, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x01, 0x01, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x01, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x01, 0x04, 0x03},
    {0x10, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x04, 0x03},
    {0x10, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x52},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Operators longest first, so "!=" wins over "!" and "<=" over "<".
struct OperatorText {
    std::string_view text;
    TokenCode code;
};
constexpr OperatorText operator_texts[] = {
    {"!=", TOK_NE},   {"!", TOK_NOT},  {"&&", TOK_LAND}, {"&", TOK_AND},   {"(", TOK_OPEN},
    {")", TOK_CLOSE}, {"*", TOK_MUL},  {"+", TOK_ADD},   {"-", TOK_SUB},   {"/", TOK_DIV},
    {"<=", TOK_LE},   {"<", TOK_LT},   {"==", TOK_EQ},   {">=", TOK_GE},   {">", TOK_GT},
    {"^", TOK_XOR},   {"||", TOK_LOR}, {"|", TOK_OR},    {"~", TOK_COMPL},
};

struct PpxContext {
    std::uint16_t operators[PPX_MAX_OPERATORS + 2];
    int operator_top = 0;  // index of the top entry (0: the start marker)
    std::int32_t values[PPX_MAX_VALUES + 1];
    int value_count = 0;
    bool operand_expected = true;
    std::uint16_t token = TOK_START;
    std::int16_t depth = 0;
    const char* pos = nullptr;
};

bool is_scan_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Wrapping arithmetic on the 32-bit patterns.
std::int32_t wrap(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

// Applies the operator on top of the stack to the values and pops it.
int apply(PpxContext& cx) {
    const std::uint16_t op = cx.operators[cx.operator_top];
    const bool prefix = op == TOK_NEG || op == TOK_NOT || op == TOK_COMPL;
    if (cx.value_count < (prefix ? 1 : 2))
        return PPX_OPERAND_EXPECTED;
    --cx.operator_top;
    if (prefix) {
        std::int32_t& v = cx.values[cx.value_count - 1];
        auto u = static_cast<std::uint32_t>(v);
        v = op == TOK_NEG ? wrap(0u - u) : op == TOK_NOT ? (v == 0 ? 1 : 0) : wrap(~u);
        return PPX_OK;
    }
    const std::int32_t right = cx.values[--cx.value_count];
    std::int32_t& left = cx.values[cx.value_count - 1];
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    switch (op) {
        case TOK_MUL:
            left = wrap(l * r);
            break;
        case TOK_DIV:
            if (right == 0)
                return PPX_DIVIDE_BY_ZERO;
            // The one quotient that does not fit wraps as the others do.
            left = (left == INT32_MIN && right == -1) ? INT32_MIN : left / right;
            break;
        case TOK_ADD:
            left = wrap(l + r);
            break;
        case TOK_SUB:
            left = wrap(l - r);
            break;
        case TOK_LT:
            left = left < right ? -1 : 0;
            break;
        case TOK_GT:
            left = left > right ? -1 : 0;
            break;
        case TOK_LE:
            left = left <= right ? -1 : 0;
            break;
        case TOK_GE:
            left = left >= right ? -1 : 0;
            break;
        case TOK_EQ:
            left = left == right ? -1 : 0;
            break;
        case TOK_NE:
            left = left != right ? -1 : 0;
            break;
        case TOK_LAND:
            left = (left != 0 && right != 0) ? 1 : 0;
            break;
        case TOK_LOR:
            left = (left != 0 || right != 0) ? 1 : 0;
            break;
        case TOK_AND:
            left = wrap(l & r);
            break;
        case TOK_OR:
            left = wrap(l | r);
            break;
        case TOK_XOR:
            left = wrap(l ^ r);
            break;
        default:
            break;
    }
    return PPX_OK;
}

// Reads a number at the position and pushes it. Returns PPX_OK to go on
// reading, or the status that ends the evaluation.
int read_number(PpxContext& cx) {
    char token[PP_NAME_LIMIT + 1];
    if (pp_scan_token(cx.pos, token, PP_NAME_LIMIT, false, false) != PP_TOKEN_NUMBER)
        return PPX_BAD_TOKEN;
    const char* digits = token;
    int base = 10;
    if (token[0] == '0' && token[1] == 'x') {
        digits = token + 2;
        base = 16;
    } else if (token[0] == '0') {
        base = 8;
    }
    std::int32_t value = 0;
    if (digits[0] == '\0' || txt_parse_int32(digits, &value, base) == nullptr)
        return PPX_BAD_TOKEN;
    if (*cx.pos == 'l' || *cx.pos == 'L')
        ++cx.pos;
    cx.values[cx.value_count++] = value;
    if (cx.value_count == PPX_MAX_VALUES + 1)
        return PPX_TOO_COMPLEX;
    if (!cx.operand_expected)
        return PPX_OPERATOR_EXPECTED;
    cx.operand_expected = false;
    return PPX_OK;
}

// Reads the next operator or the end into `cx.token`, pushing numbers on
// the way. Returns PPX_OK when a token for the matrix is there.
int next_token(PpxContext& cx) {
    for (;;) {
        while (is_scan_space(*cx.pos))
            ++cx.pos;
        const OperatorText* found = nullptr;
        for (const OperatorText& o : operator_texts) {
            // Most entries differ in the first character: no call for those.
            if (*cx.pos == o.text[0] && std::strncmp(cx.pos, o.text.data(), o.text.size()) == 0) {
                found = &o;
                break;
            }
        }
        if (found != nullptr && found->code == TOK_CLOSE && cx.depth == 0)
            found = nullptr;
        if (found != nullptr) {
            cx.pos += found->text.size();
            cx.token = found->code;
            if (cx.token == TOK_SUB && cx.operand_expected)
                cx.token = TOK_NEG;
            if (cx.token == TOK_OPEN)
                ++cx.depth;
            if (cx.token == TOK_CLOSE)
                --cx.depth;
            return PPX_OK;
        }
        if (*cx.pos == '\0') {
            cx.token = TOK_END;
            return PPX_OK;
        }
        int status = read_number(cx);
        if (status != PPX_OK)
            return status;
    }
}

}  // namespace

// Rule: shift, reduce, close, accept or fail by the matrix until an action
// ends the evaluation. Traps: a reduction looks up the action again for
// the same incoming token; both operands of && and || are evaluated, so a
// division by zero on either side fails.
int ppx_evaluate(const char*& pos, std::int32_t& value) {
    PpxContext cx;
    cx.operators[0] = TOK_START;
    cx.pos = pos;
    int status = PPX_OK;
    bool done = false;
    while (!done) {
        status = next_token(cx);
        if (status != PPX_OK)
            break;
        for (;;) {
            const std::uint8_t cell =
                action_matrix[row_class[cx.operators[cx.operator_top]]][column_class[cx.token]];
            const int action = cx.operand_expected ? cell >> 4 : cell & 0x0F;
            if (action == ACT_REDUCE) {
                if (cx.operators[cx.operator_top] == TOK_OPEN) {
                    status = PPX_UNBALANCED;
                    done = true;
                    break;
                }
                status = apply(cx);
                if (status != PPX_OK) {
                    done = true;
                    break;
                }
                continue;
            }
            switch (action) {
                case ACT_SHIFT:
                    cx.operators[++cx.operator_top] = cx.token;
                    cx.operand_expected = true;
                    if (cx.operator_top == PPX_MAX_OPERATORS + 1) {
                        status = PPX_TOO_COMPLEX;
                        done = true;
                    }
                    break;
                case ACT_ACCEPT:
                    status = PPX_OK;
                    done = true;
                    break;
                case ACT_CLOSE:
                    while (cx.operators[cx.operator_top] != TOK_OPEN &&
                           cx.operators[cx.operator_top] != TOK_START) {
                        status = apply(cx);
                        if (status != PPX_OK)
                            break;
                    }
                    if (status != PPX_OK) {
                        done = true;
                        break;
                    }
                    if (cx.operators[cx.operator_top] == TOK_START) {
                        status = PPX_UNBALANCED;
                        done = true;
                        break;
                    }
                    --cx.operator_top;
                    cx.operand_expected = false;
                    break;
                case ACT_EMPTY:
                    status = PPX_EMPTY;
                    done = true;
                    break;
                case ACT_UNBALANCED:
                    status = PPX_UNBALANCED;
                    done = true;
                    break;
                default:  // ACT_ERROR
                    --cx.pos;
                    status = cx.operand_expected ? PPX_OPERAND_EXPECTED : PPX_OPERATOR_EXPECTED;
                    done = true;
                    break;
            }
            break;
        }
    }
    pos = cx.pos;
    value = cx.value_count > 0 ? cx.values[cx.value_count - 1] : 0;
    return status;
}

}  // namespace zs
