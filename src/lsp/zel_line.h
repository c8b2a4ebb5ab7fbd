// The words of one ZEL source line as the editor shows it, for the server
// to find what the cursor stands on and where a name stands in a line the
// check named. The line is scanned as the tokenizer scans a preprocessed
// line, without its tables: a name begins with a letter and runs on over
// letters, digits and the characters '%', '$', '&', '.' and ':' (a ':'
// inside the run does not end it), a name ending in ':' is a procedure name
// and in "::" a label; strings, numbers and the constants that begin with
// '%', '$' or '&' are passed over (a string is kept, for the procedures
// called by a string), and REM, a "/*" comment and a line that is a
// preprocessor directive end the words. Names are upper-cased, as the
// preprocessor delivers them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zs {

enum class ZelWordKind { Name, ProcedureName, Label, String };

/// A word of a line: its kind, its bytes in the line and its text (upper
/// case; a string's text is what stands between its quotes, as written).
struct ZelWord {
    ZelWordKind kind = ZelWordKind::Name;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
};

/// The words of a line, in order.
std::vector<ZelWord> lsp_zel_words(std::string_view line);

/// The word under byte `byte` of its line (a cursor just after a word is on
/// it too); null for none.
const ZelWord* lsp_zel_word_at(const std::vector<ZelWord>& words, std::size_t byte);

}  // namespace zs
