// The #if expression evaluator: an operator-precedence parser over signed
// 32-bit integers with an operator stack, a value stack and a 12 x 12
// action matrix indexed by the class of the operator on top and the class
// of the incoming token. It uses no heap and prints nothing: every failure
// is a status.
#pragma once

#include <cstdint>

namespace zs {

/// Statuses of `ppx_evaluate`.
inline constexpr int PPX_OK = 0x812C;
inline constexpr int PPX_DIVIDE_BY_ZERO = 0x812D;
inline constexpr int PPX_EMPTY = 0x812E;
inline constexpr int PPX_TOO_COMPLEX = 0x812F;
inline constexpr int PPX_UNBALANCED = 0x8130;
inline constexpr int PPX_OPERATOR_EXPECTED = 0x8131;
inline constexpr int PPX_OPERAND_EXPECTED = 0x8132;
inline constexpr int PPX_BAD_TOKEN = -1;

/// Capacities: operators above the start marker, values.
inline constexpr int PPX_MAX_OPERATORS = 62;
inline constexpr int PPX_MAX_VALUES = 63;

/// Evaluates the expression at `pos` (a NUL-terminated text). `pos` is left
/// where evaluation stopped; `value` is meaningful only after PPX_OK.
int ppx_evaluate(const char*& pos, std::int32_t& value);

}  // namespace zs
