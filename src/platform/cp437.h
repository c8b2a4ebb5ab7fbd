// Code page 437 on a modern terminal. The program writes the single bytes
// a PC console shows as box-drawing characters and the section sign; a
// terminal that expects UTF-8 would show them as garbage. When the console
// is a terminal with a UTF-8 locale, the host writes each such byte as the
// UTF-8 form of its code page 437 character; a Windows console is given the
// same characters as UTF-16, whatever its own code page. Into a pipe or a
// file the bytes are written unchanged, so output compares byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace zs {

/// The UTF-8 form of a byte's code page 437 character, for the bytes
/// 0x80 to 0xFF and 0x15 (the section sign); null for every other byte.
const char* plat_cp437_glyph(unsigned char byte);

/// The bytes with every byte that has a glyph replaced by it.
std::string plat_cp437_to_utf8(std::string_view bytes);

/// The same characters as UTF-16: one code unit for each byte, its glyph's
/// where it has one, else the byte's own value.
std::u16string plat_cp437_to_utf16(std::string_view bytes);

/// True if the locale these variables select (LC_ALL, else LC_CTYPE, else
/// LANG; unset or empty ones are skipped) is a UTF-8 one.
bool plat_locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace zs
