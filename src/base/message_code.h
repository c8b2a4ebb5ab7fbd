// The stable text of a message code, as the machine formats, --ignore, the
// inline comments and the explanations name it. The three tables are told
// apart by the code's range: the main table's 1 to 999 read "ZS" and three
// digits (ZS007), the flag parser's -10000 to -10099 "ZSF" and the last two
// digits (-10002 is ZSF02), the preprocessor's -10100 to -10199 "ZSP" and
// the last three digits (-10122 is ZSP122). The texts are never renumbered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zs {

/// The table a code belongs to.
enum class MessageTable { Main, Flags, Preprocessor, Other };

/// Which table `code` is of.
MessageTable msg_table_of(int code);

/// The code's text: "ZS007", "ZSF02", "ZSP122"; a code outside the three
/// ranges (only a program error makes one) reads "ZS" and its number.
std::string msg_code_text(int code);

/// The code a text names, in any letter case; none unless the text has
/// exactly one of the three forms.
std::optional<int> msg_code_parse(std::string_view text);

}  // namespace zs
