// DOS text mode. A file is read whole and decoded once: a CR directly
// before a LF is dropped (a lone CR stays) and a Ctrl-Z byte ends the text.
// Lines are then handed out as `fgets` hands them out, from memory, so the
// real host and the test host read every file by the same rules.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace zs {

/// The byte that ends a DOS text file.
inline constexpr char CTRL_Z = '\x1A';

/// The text a DOS program reads from these file bytes.
std::string plat_text_decode(std::string_view raw);
/// The same, turning the file bytes in `text` into the text without a copy.
void plat_text_decode_in_place(std::string& text);

/// Copies the next piece of `text` from `pos` into `buffer` as `fgets` does:
/// at most size - 1 bytes, up to and including a '\n', then a NUL; advances
/// `pos`; sets `*length` (when given) to the bytes copied. Returns false,
/// writing nothing, at the end of the text or when `size` is 0.
bool plat_read_piece(std::string_view text, std::size_t& pos, char* buffer, std::size_t size,
                     std::size_t* length = nullptr);

/// The whole text of a file not read from yet: the text it shares where it
/// holds one, else every line read to its end; null after a read error.
std::shared_ptr<const std::string> plat_read_whole(InputFile& file);

/// An input file over decoded text held in memory. The text is shared, so a
/// host can hand the same cached text to every open of a file.
class TextInputFile : public InputFile {
  public:
    /// `fail_read`: the first read fails (as a disk error would);
    /// `fail_close`: closing reports failure.
    explicit TextInputFile(std::shared_ptr<const std::string> text, bool fail_read = false,
                           bool fail_close = false);
    bool read_measured_line(char* buffer, std::size_t size, std::size_t& length) override;
    bool failed() const override { return failed_; }
    /// The text, unless its first read is to fail.
    std::shared_ptr<const std::string> shared_text() const override {
        return fail_read_ ? nullptr : text_;
    }
    bool close() override { return !fail_close_; }

  private:
    std::shared_ptr<const std::string> text_;
    std::size_t pos_ = 0;
    bool fail_read_;
    bool fail_close_;
    bool failed_ = false;
};

}  // namespace zs
