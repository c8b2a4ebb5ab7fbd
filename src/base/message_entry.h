// A row of a message table: code, severity and printf-style text. The
// program has three such tables (the main messages, the flag parser's and
// the preprocessor's); each ends with a row of code 0.
#pragma once

#include <cstdint>

namespace zs {

inline constexpr std::uint16_t SEVERITY_WARNING = 1;
inline constexpr std::uint16_t SEVERITY_ERROR = 2;
inline constexpr std::uint16_t SEVERITY_FATAL = 3;

/// One row of a message table.
struct MessageEntry {
    std::int16_t code;
    std::uint16_t severity;
    const char* text;
};

}  // namespace zs
