// DOS text-mode decoding and the fgets-style line reader (see text_mode.h).
#include "platform/text_mode.h"

#include <cstring>

namespace zs {

// Decodes in place, moving the text between CR LF pairs in whole runs:
// files are megabytes long and a CR is rare, so a character at a time, or
// a copy of a file that has no CR at all, would dominate reading.
void plat_text_decode_in_place(std::string& text) {
    std::size_t end = text.find(CTRL_Z);
    if (end != std::string::npos)
        text.resize(end);
    char* data = text.data();
    std::size_t write = 0;  // end of the decoded text
    std::size_t from = 0;   // start of the run not yet moved
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', cr + 1)) {
        if (cr + 1 < text.size() && data[cr + 1] == '\n') {
            std::memmove(data + write, data + from, cr - from);
            write += cr - from;
            from = cr + 1;
        }
    }
    std::memmove(data + write, data + from, text.size() - from);
    text.resize(write + text.size() - from);
}

std::string plat_text_decode(std::string_view raw) {
    std::string text(raw);
    plat_text_decode_in_place(text);
    return text;
}

// As fgets: a size of 1 yields an empty string without consuming anything,
// which is what the C library does too.
bool plat_read_piece(std::string_view text, std::size_t& pos, char* buffer, std::size_t size,
                     std::size_t* length) {
    if (size == 0 || pos >= text.size())
        return false;
    std::size_t nl = text.find('\n', pos);
    std::size_t line = (nl == std::string_view::npos ? text.size() : nl + 1) - pos;
    std::size_t n = line < size - 1 ? line : size - 1;
    std::memcpy(buffer, text.data() + pos, n);
    buffer[n] = '\0';
    pos += n;
    if (length != nullptr)
        *length = n;
    return true;
}

std::shared_ptr<const std::string> plat_read_whole(InputFile& file) {
    if (std::shared_ptr<const std::string> shared = file.shared_text())
        return shared;
    constexpr std::size_t PIECE = 65536;
    std::string text;
    std::string piece(PIECE, '\0');
    std::size_t length = 0;
    while (file.read_measured_line(piece.data(), piece.size(), length))
        text.append(piece.data(), length);
    if (file.failed())
        return nullptr;
    return std::make_shared<const std::string>(std::move(text));
}

TextInputFile::TextInputFile(std::shared_ptr<const std::string> text, bool fail_read,
                             bool fail_close)
    : text_(std::move(text)), fail_read_(fail_read), fail_close_(fail_close) {}

bool TextInputFile::read_measured_line(char* buffer, std::size_t size, std::size_t& length) {
    length = 0;
    if (fail_read_ || failed_) {
        failed_ = true;
        return false;
    }
    return plat_read_piece(*text_, pos_, buffer, size, &length);
}

}  // namespace zs
