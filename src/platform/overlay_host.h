// The files of a check as the editor holds them. The language server checks
// a program while its files are being edited: each file the editor has open
// is served from the editor's text (saved or not, on disk or not yet), every
// other file from the disk, through the host the overlay wraps. A file is
// found by the rules of the disk: the wrapped host resolves a DOS path (any
// letter case, '\' or '/'), and the editor's text of the file it finds
// replaces the disk's; a path the disk does not have is matched against the
// editor's files by the same rules (an exact spelling first, else the first
// in name order that differs only in letter case).
//
// A check must leave the disk alone and the protocol's console untouched:
// files opened for writing take their text and drop it, deletions are only
// answered, and both console streams are kept in memory. The overlay also
// keeps the text of every file the run read, so that the server can map the
// run's findings and cross-reference data onto the lines the editor shows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host.h"

namespace zs {

/// A host that serves the editor's texts in place of files of `base`.
class OverlayHost : public Host {
  public:
    /// One file the run read, with the text it read (text mode applied).
    struct ReadFile {
        std::string host_path;
        std::shared_ptr<const std::string> text;
    };

    /// `base`: the host of the files on disk; its current folder is the
    /// overlay's, and relative paths start from it.
    explicit OverlayHost(Host& base);
    OverlayHost(const OverlayHost&) = delete;
    OverlayHost& operator=(const OverlayHost&) = delete;

    /// Serves `bytes` (as the file would hold them on disk: text mode
    /// applies when it is read) for the file at `path`, an absolute host
    /// path with '/' separators.
    void put(std::string_view path, std::string bytes);

    /// Every file read, in the order of its first opening, once each.
    const std::vector<ReadFile>& read_files() const { return read_; }
    /// What the run wrote to the console, both streams in the order written.
    const std::string& console() const { return console_; }
    /// Every path the run opened for writing, as given.
    const std::vector<std::string>& written() const { return written_; }

    void write_out(std::string_view bytes) override { console_ += bytes; }
    void write_err(std::string_view bytes) override { console_ += bytes; }
    bool flush_console() override { return true; }
    bool is_terminal(ConsoleStream) override { return false; }
    std::optional<std::string> get_env(std::string_view name) override;
    std::unique_ptr<InputFile> open_read(std::string_view path) override;
    /// A file that takes every write and is dropped when closed.
    std::unique_ptr<OutputFile> open_write(std::string_view path) override;
    bool file_exists(std::string_view path) override;
    /// Deletes nothing: true when the file exists.
    bool delete_file(std::string_view path) override;
    std::vector<std::string> write_targets(std::string_view path) override;
    std::string file_identity(std::string_view host_path) override;
    /// The disk's matches and the editor's files of that folder that the
    /// disk does not have.
    std::vector<DirEntry> find_files(std::string_view pattern) override;
    DateTime now() override;
    std::string current_folder() override { return folder_; }
    void* allocate(std::size_t size) override;
    void release(void* block) override;

  private:
    struct Buffer {
        std::shared_ptr<const std::string> text;  // decoded
        std::vector<std::string> parts;           // of its absolute path
    };

    std::vector<std::string> parts_of(std::string_view path) const;
    std::string key_of(std::string_view path) const;
    const std::pair<const std::string, Buffer>* match(const std::vector<std::string>& parts) const;
    std::unique_ptr<InputFile> serve(const std::string& host_path,
                                     std::shared_ptr<const std::string> text);

    Host& base_;
    std::string folder_;
    std::vector<std::string> folder_parts_;
    std::string folder_key_;                 // the folder's parts joined again
    std::map<std::string, Buffer> buffers_;  // by absolute path, "." and ".." applied
    std::vector<ReadFile> read_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> read_by_path_;
    std::string console_;
    std::vector<std::string> written_;
};

}  // namespace zs
