// The code page 437 table and the console decision (see cp437.h).
//
// CP437_UPPER must stay in step with code page 437 order: row 0x80 starts
// with the accented letters, rows 0xB0 to 0xDF are the box-drawing and
// block characters, row 0xE0 the Greek and mathematical signs.
#include "platform/cp437.h"

#include "platform/dos_path.h"

namespace zs {

namespace {

// UTF-8 text of each byte 0x80 to 0xFF; 0xFF is the no-break space.
const char* const CP437_UPPER[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",         // 0x80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",         // 0x90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",         // 0xA0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",         // 0xB0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",         // 0xC0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",         // 0xD0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",         // 0xE0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\xC2\xA0",  // 0xF0
};

// The glyph the PC console shows for 0x15 (a control code elsewhere).
const char* const CP437_SECTION = "\xC2\xA7";

bool mentions_utf8(std::string_view v) {
    std::string u = plat_upper(v);
    return u.find("UTF-8") != std::string::npos || u.find("UTF8") != std::string::npos;
}

}  // namespace

const char* plat_cp437_glyph(unsigned char byte) {
    if (byte >= 0x80)
        return CP437_UPPER[byte - 0x80];
    if (byte == 0x15)
        return CP437_SECTION;
    return nullptr;
}

std::string plat_cp437_to_utf8(std::string_view bytes) {
    std::string r;
    r.reserve(bytes.size());
    for (char c : bytes) {
        if (const char* g = plat_cp437_glyph(static_cast<unsigned char>(c)))
            r += g;
        else
            r += c;
    }
    return r;
}

// Every glyph is one UTF-8 character of two or three bytes, all within the
// Basic Multilingual Plane, so each byte gives exactly one UTF-16 unit.
std::u16string plat_cp437_to_utf16(std::string_view bytes) {
    std::u16string r;
    r.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const auto* g = reinterpret_cast<const unsigned char*>(plat_cp437_glyph(byte));
        if (g == nullptr)
            r += static_cast<char16_t>(byte);
        else if (g[0] < 0xE0)
            r += static_cast<char16_t>((g[0] & 0x1F) << 6 | (g[1] & 0x3F));
        else
            r += static_cast<char16_t>((g[0] & 0x0F) << 12 | (g[1] & 0x3F) << 6 | (g[2] & 0x3F));
    }
    return r;
}

// The locale's character set comes from the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty, as the C library chooses it.
bool plat_locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    for (const char* v : {lc_all, lc_ctype, lang})
        if (v != nullptr && *v != '\0')
            return mentions_utf8(v);
    return false;
}

}  // namespace zs
