// Positions in an editor's text. The protocol names a place by line and
// column, the column counted in UTF-16 code units unless client and server
// agree on UTF-8 bytes or UTF-32 code points; the server works on bytes.
//
// The bytes of a line are read as UTF-8 where they form UTF-8 characters and
// as one character per byte elsewhere. An editor's text arrives as UTF-8 and
// is checked as the UTF-8 bytes it would save; a file on disk is code page
// 437 or ASCII, where each byte 0x80 and above is no UTF-8 on its own and
// counts as one character, as an editor counts it whether it shows the file
// as code page 437 or marks each such byte as undecodable. (A run of code
// page 437 bytes that happens to be valid UTF-8 counts as the one character
// it encodes.) ZEL names are ASCII, so no name is ever cut.
//
// Lines end at LF, CR LF or a lone CR, as the protocol says.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zs {

enum class PositionEncoding { Utf8, Utf16, Utf32 };

/// "utf-8", "utf-16", "utf-32".
const char* lsp_encoding_name(PositionEncoding encoding);

/// The column of byte `byte` of `line` (the line's length past its end).
std::size_t lsp_column_of(std::string_view line, std::size_t byte, PositionEncoding encoding);
/// The byte of column `column` of `line`: the end of the line past its end,
/// the start of the character a column falls inside.
std::size_t lsp_byte_of(std::string_view line, std::size_t column, PositionEncoding encoding);

/// A text cut into its lines.
class TextLines {
  public:
    explicit TextLines(std::string_view text);
    /// The number of lines: one more than the line ends (an empty text, or
    /// a text that ends with a line end, has an empty last line).
    std::size_t count() const { return starts_.size(); }
    /// Line `index` without its end; empty past the last line.
    std::string_view line(std::size_t index) const;
    /// The byte offset in the text of a position; a line past the last is
    /// the end of the text, a column past a line's end is that end.
    std::size_t offset(std::size_t line, std::size_t column, PositionEncoding encoding) const;

  private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> ends_;  // of each line's text, before its line end
};

}  // namespace zs
