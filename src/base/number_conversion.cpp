// One number reader behind three widths. The overflow test is made before
// each digit against (limit - base) / base, which keeps the arithmetic in
// range for every base up to 32; so the 16-bit reader accepts at most 32759
// in base 10.
#include "base/number_conversion.h"

namespace zs {

namespace {

bool is_number_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

// Reads the number; on success returns the end position and the value
// (already negated), on failure null with `overflow` telling why.
const char* parse(const char* text, int base, bool allow_sign, std::uint64_t limit,
                  std::int64_t& value, bool& overflow) {
    value = 0;
    overflow = false;
    if (base < 2 || base > 32)
        return nullptr;
    const char* p = text;
    while (is_number_space(*p))
        ++p;
    bool negative = false;
    if (allow_sign && *p == '-') {
        if (base != 10)
            return nullptr;
        negative = true;
        ++p;
    }
    if (*p == '\0')
        return nullptr;
    if (*p == ' ' || *p == '\t')
        return p;
    std::uint64_t v = 0;
    const std::uint64_t max_before_digit =
        (limit - static_cast<std::uint64_t>(base)) / static_cast<std::uint64_t>(base);
    for (; *p != '\0' && *p != ' ' && *p != '\t'; ++p) {
        int d = digit_value(*p);
        if (d < 0 || d >= base)
            return nullptr;
        if (v > max_before_digit) {
            overflow = true;
            return nullptr;
        }
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    value = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return p;
}

template <typename T>
const char* parse_into(const char* text, T* result, int base, bool allow_sign,
                       std::uint64_t limit) {
    std::int64_t value;
    bool overflow;
    const char* end = parse(text, base, allow_sign, limit, value, overflow);
    *result = end != nullptr ? static_cast<T>(value) : static_cast<T>(overflow ? 1 : 0);
    return end;
}

}  // namespace

const char* txt_parse_int16(const char* text, std::int16_t* result, int base) {
    return parse_into(text, result, base, true, 32766);
}

const char* txt_parse_int32(const char* text, std::int32_t* result, int base) {
    return parse_into(text, result, base, true, 2147483645);
}

const char* txt_parse_uint32(const char* text, std::uint32_t* result, int base) {
    return parse_into(text, result, base, false, 4294967290u);
}

}  // namespace zs
