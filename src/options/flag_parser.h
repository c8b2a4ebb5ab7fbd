// A table-driven parser of flags and positional arguments. The caller
// describes every flag in two tables (switch flags that set a number, text
// flags that carry a text, and the positional row) and hands the parser an
// argument vector, an environment variable or a text. Settings are written
// straight into the variables the rows point to; every problem is reported
// once to the sink it is given, with a message of `cmd_messages`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_entry.h"

namespace zs {

class Host;

inline constexpr int CMD_OK = -10000;
inline constexpr int CMD_HELP = -10001;
inline constexpr int CMD_NOT_MATCHED = -10011;
inline constexpr int CMD_UNKNOWN_FLAG = -10002;
inline constexpr int CMD_TRAILING_CHARS = -10003;
inline constexpr int CMD_EXPECTED_PLUS_MINUS = -10004;
inline constexpr int CMD_BAD_NUMBER = -10005;
inline constexpr int CMD_ARGUMENT_TOO_LONG = -10015;
inline constexpr int CMD_TEXT_TOO_LONG = -10006;
inline constexpr int CMD_NO_TEXT = -10007;
inline constexpr int CMD_ARGUMENT_GIVEN = -10014;
inline constexpr int CMD_FLAG_GIVEN = -10008;
inline constexpr int CMD_TOO_MANY_FLAGS = -10009;
inline constexpr int CMD_TOO_MANY_ARGUMENTS = -10013;
inline constexpr int CMD_BAD_FLAG_TYPE = -10010;
inline constexpr int CMD_NO_MEMORY = -10012;
/// Not reported by the parser: the input list reader refuses with it an
/// output name from a list's flag line that leaves the current folder.
inline constexpr int CMD_OUTPUT_NOT_HERE = -10016;

/// Longest part of an environment value or text that is split into arguments.
inline constexpr std::size_t CMD_SPLIT_MAX = 200;

enum FlagType : std::uint16_t {
    FLAG_END = 0,
    FLAG_TOGGLE = 1,
    FLAG_SET = 2,
    FLAG_SET_ALT = 3,
    FLAG_PLUS_MINUS = 4,
    FLAG_INT16 = 5,
    FLAG_INT32 = 6,
    FLAG_HELP = 7,
};

/// One row of the switch-flag table; type 0 ends the table.
struct FlagSpec {
    std::uint16_t type;
    const char* name;
    void* target;  // std::int16_t* for types 1 to 5, std::int32_t* for 6
    std::uint16_t first;
    std::uint16_t second;
};

inline constexpr std::int16_t TEXT_ONCE = -1;
inline constexpr std::int16_t TEXT_REPLACE = -2;

/// One row of the text-flag table; maximum count 0 ends the table. The
/// empty name makes the row the positional arguments.
struct TextFlagSpec {
    std::int16_t max_count;
    const char* name;
    std::string* single;             // for TEXT_ONCE and TEXT_REPLACE
    std::vector<std::string>* list;  // for a positive maximum count
    std::uint16_t max_length;        // a text must be shorter than this
};

/// The flag parser's message table, ended by a row of code 0.
extern const MessageEntry cmd_messages[];

/// The three ways in: an argument vector (its first word, the program,
/// skipped), an environment variable of the host, a text. Each returns
/// CMD_OK, CMD_HELP or the status of the last problem reported.
int cmd_parse_args(int argc, const char* const* argv, std::string_view prefixes,
                   const FlagSpec* switches, const TextFlagSpec* texts, MessageSink& sink);
int cmd_parse_env(Host& host, const char* variable, std::string_view prefixes,
                  const FlagSpec* switches, const TextFlagSpec* texts, MessageSink& sink);
int cmd_parse_string(std::string_view text, std::string_view prefixes, const FlagSpec* switches,
                     const TextFlagSpec* texts, MessageSink& sink);

/// Formats the message of `code` from `cmd_messages`, hands it to the
/// sink unpositioned, and returns the code.
int cmd_report(MessageSink& sink, int code, ...);

}  // namespace zs
