// A checked program (see checked_program.h).
#include "lsp/checked_program.h"

#include "preproc/preprocessor.h"
#include "reports/finding_formats.h"

namespace zs {

namespace {

// The longest piece of a line the preprocessor reads at once.
constexpr std::size_t PIECE = PP_LINE_SIZE - 1;

}  // namespace

// Rule: a physical line of n characters (its LF not counted) reads as n /
// 511 + 1 checker lines, so a line of exactly 511 is followed by an empty
// one (its LF alone). Lines end at LF only, as the checker reads them.
CheckedFile::CheckedFile(std::string path, std::string display,
                         std::shared_ptr<const std::string> text)
    : path_(std::move(path)), display_(std::move(display)), text_(std::move(text)) {
    const std::string& t = *text_;
    bool long_line = false;
    starts_.push_back(0);
    for (std::size_t nl = t.find('\n'); nl != std::string::npos; nl = t.find('\n', nl + 1)) {
        long_line = long_line || nl - starts_.back() >= PIECE;
        starts_.push_back(nl + 1);
    }
    long_line = long_line || t.size() - starts_.back() >= PIECE;
    if (!long_line)
        return;
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : t.size();
        const std::size_t pieces = (end - starts_[i]) / PIECE + 1;
        editor_lines_.insert(editor_lines_.end(), pieces, static_cast<std::int32_t>(i));
    }
}

std::int32_t CheckedFile::editor_line(std::int32_t checker_line) const {
    const std::int32_t index = checker_line - 1;
    if (index < 0)
        return 0;
    if (editor_lines_.empty())
        return index;
    if (static_cast<std::size_t>(index) < editor_lines_.size())
        return editor_lines_[static_cast<std::size_t>(index)];
    return line_count() + (index - static_cast<std::int32_t>(editor_lines_.size()));
}

std::string_view CheckedFile::line(std::int32_t index) const {
    if (index < 0 || index >= line_count())
        return {};
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t begin = starts_[i];
    std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_->size();
    return std::string_view(*text_).substr(begin, end - begin);
}

void CheckedProgram::add_file(std::string_view host_path, std::shared_ptr<const std::string> text) {
    std::string display = fmt_display_path(host_path, folder_);
    std::string path = path_of(display);
    if (by_path_.count(path) != 0)
        return;
    by_path_[path] = files_.size();
    by_display_[display] = files_.size();
    files_.emplace_back(std::move(path), std::move(display), std::move(text));
}

const CheckedFile* CheckedProgram::file_at(std::string_view path) const {
    auto it = by_path_.find(std::string(path));
    return it == by_path_.end() ? nullptr : &files_[it->second];
}

const CheckedFile* CheckedProgram::file_named(std::string_view display) const {
    auto it = by_display_.find(std::string(display));
    return it == by_display_.end() ? nullptr : &files_[it->second];
}

std::string CheckedProgram::path_of(std::string_view display) const {
    if (fmt_root_length(display) != 0)
        return std::string(display);
    const std::string folder = fmt_display_path(folder_, "");
    return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + std::string(display);
}

}  // namespace zs
