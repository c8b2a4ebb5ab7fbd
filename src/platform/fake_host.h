// An in-memory host for tests. Files live in a map by path and are read
// through the same text-mode rules and the same case-insensitive lookup as
// on the real host (dos_path.h, text_mode.h), so a test sees what a run on
// disk would see: '\' and '/' are the same separator, a drive prefix is
// dropped, a name is found in any letter case (an exact match wins), and a
// file the program creates keeps exactly the name it was given.
//
// The console is captured, the clock is fixed, every open and delete is
// logged, and the heap can be told to fail a chosen allocation so that
// out-of-memory paths run in tests. A test can also make standard output
// fail, make a console stream a terminal, and mark a file read-only (the
// DOS attribute), which refuses its replacing and deleting as the disk does.
// A written file appears when it is closed, as on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace zs {

class DosResolver;

/// A host whose files, console, environment, clock and heap are all held
/// in memory. Directories exist implicitly above every added file, or are
/// added with `add_directory`.
class FakeHost : public Host {
  public:
    FakeHost();
    ~FakeHost() override;
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    /// Adds (or replaces) a file with these exact bytes; CR LF and Ctrl-Z
    /// are kept and only the reading applies text mode. The path is taken
    /// exactly as given (no case-insensitive lookup); its directories are
    /// created as needed. `attributes` are reported by `find_files`.
    void add_file(std::string_view path, std::string_view bytes, std::uint8_t attributes = 0);
    /// Adds a directory (and the directories above it).
    void add_directory(std::string_view path);
    /// The bytes a file holds, looked up by its exact name ('\' and '/'
    /// alike, letter case significant), or none if there is no such file.
    std::optional<std::string> file_bytes(std::string_view path) const;
    /// The exact names of all files, in name order ('\' separators).
    std::vector<std::string> file_names() const;

    /// The n-th allocation from now fails (1 = the next one); 0 = never.
    void fail_allocation_at(long n);
    /// Heap blocks allocated and not yet released.
    long live_blocks() const { return live_blocks_; }
    /// Allocations made (successful or not) since construction.
    long allocations() const { return allocations_; }

    /// Console output, one string per stream, and both in the order written.
    std::string out, err, console;
    /// The environment that `get_env` reads.
    std::map<std::string, std::string> env;
    /// What `now` returns.
    DateTime clock{1, 1, 1980, 0, 0};
    /// What `current_folder` returns (none by default: relative paths stay
    /// relative).
    std::string folder;
    /// What standard input holds; `read_in` takes it from the front.
    std::string in;
    /// Every path given to `open_read`, `open_write` and `file_exists`, in
    /// call order and as given (whether or not it was found).
    std::vector<std::string> opened;
    /// Every path given to `delete_file`, as given.
    std::vector<std::string> deleted;
    /// Paths (compared as the lookup does) whose first read fails, whose
    /// close fails, or whose writes fail.
    std::set<std::string> fail_read, fail_close, fail_write;
    /// Every write to standard output fails (its bytes are lost).
    bool fail_out = false;
    /// Whether `is_terminal` says standard output, standard error is one.
    bool out_terminal = false, err_terminal = false;

    void write_out(std::string_view bytes) override;
    void write_err(std::string_view bytes) override;
    bool flush_console() override;
    bool is_terminal(ConsoleStream stream) override;
    std::optional<std::string> get_env(std::string_view name) override;
    std::unique_ptr<InputFile> open_read(std::string_view path) override;
    std::unique_ptr<OutputFile> open_write(std::string_view path) override;
    bool file_exists(std::string_view path) override;
    bool delete_file(std::string_view path) override;
    std::vector<std::string> write_targets(std::string_view path) override;
    std::string file_identity(std::string_view host_path) override;
    std::vector<DirEntry> find_files(std::string_view pattern) override;
    DateTime now() override;
    std::string current_folder() override { return folder; }
    void* allocate(std::size_t size) override;
    void release(void* block) override;
    std::size_t read_in(char* buffer, std::size_t size) override;
    /// Each write shows in the file at once.
    std::unique_ptr<OutputFile> open_append(std::string_view path) override;
    /// A view of these files whose relative paths start from `folder`: the
    /// fake's own for `folder` equal to `this->folder`, else the absolute
    /// folder of that name. It shares the files, the console, the clock and
    /// the heap of this host.
    std::unique_ptr<Host> open_folder(std::string_view folder) override;

  private:
    struct Node {
        bool directory = false;
        std::uint8_t attributes = 0;
        std::string bytes;
    };
    friend class FakeOutputFile;
    friend class FakeAppendFile;

    std::optional<std::string> resolve(std::string_view path);
    bool in_set(const std::set<std::string>& set, const std::string& key);
    void make_parents(const std::string& key);

    // By exact path: components joined with '\', no drive, "\" prefix when
    // absolute; "" is the current directory.
    std::map<std::string, Node> nodes_;
    std::unique_ptr<DosResolver> resolver_;
    long allocations_ = 0;
    long fail_at_ = 0;
    long live_blocks_ = 0;
    bool out_failed_ = false;
};

}  // namespace zs
