// Number parsers with one contract, shared by the flag parser, #line, the
// #if evaluator and the tokenizer. They stop at a blank, a tab or the end
// of the text; any other character that is not a digit of the base fails.
// On failure the result holds 0, or 1 after an overflow.
#pragma once

#include <cstdint>

namespace zs {

/// Each returns the position where the number ended (a blank, a tab or the
/// NUL), or null on failure. `base` is 2 to 32.
const char* txt_parse_int16(const char* text, std::int16_t* result, int base);
const char* txt_parse_int32(const char* text, std::int32_t* result, int base);
const char* txt_parse_uint32(const char* text, std::uint32_t* result, int base);

}  // namespace zs
