// A program as one check left it: the text of every file the check read,
// its findings and its cross-reference data, with the lines of the data
// mapped onto the lines the editor shows. The checker reads a line in
// pieces of 511 characters, so after a physical line of 511 characters or
// more its line numbers run ahead of the editor's; each file knows where
// each of the checker's lines stands in the editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/diagnostics.h"
#include "reports/xref.h"

namespace zs {

/// One file a check read.
class CheckedFile {
  public:
    /// `path`: absolute; `display`: as the findings and the data name it.
    CheckedFile(std::string path, std::string display, std::shared_ptr<const std::string> text);

    const std::string& path() const { return path_; }
    const std::string& display() const { return display_; }
    /// The editor's line (from 0) of a line the checker numbered (from 1);
    /// a line past the file's end stays past it.
    std::int32_t editor_line(std::int32_t checker_line) const;
    /// Line `index` (from 0) as the editor shows it, without its end.
    std::string_view line(std::int32_t index) const;
    std::int32_t line_count() const { return static_cast<std::int32_t>(starts_.size()); }

  private:
    std::string path_;
    std::string display_;
    std::shared_ptr<const std::string> text_;
    std::vector<std::size_t> starts_;
    // The editor line of each checker line past the first long line; empty
    // when they are the same throughout.
    std::vector<std::int32_t> editor_lines_;
};

/// Everything one check of a program left.
class CheckedProgram {
  public:
    /// `folder`: the check's current folder (absolute).
    explicit CheckedProgram(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }
    /// Adds a file the check read, by its host path as opened.
    void add_file(std::string_view host_path, std::shared_ptr<const std::string> text);
    const std::vector<CheckedFile>& files() const { return files_; }
    /// A file by its absolute path, or null.
    const CheckedFile* file_at(std::string_view path) const;
    /// A file as the findings and the data name it, or null.
    const CheckedFile* file_named(std::string_view display) const;
    /// The absolute path of a file named as the findings name it.
    std::string path_of(std::string_view display) const;

    std::vector<Finding> findings;
    XrefData xref;
    bool walked = false;
    /// The file that messages without a position go to (absolute), or
    /// empty for a window message.
    std::string unpositioned_file;
    /// The console text of the check, for the log.
    std::string console;

  private:
    std::string folder_;
    std::vector<CheckedFile> files_;
    std::unordered_map<std::string, std::size_t> by_path_, by_display_;
};

}  // namespace zs
