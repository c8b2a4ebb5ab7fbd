// The real host on Windows: Win32 wide-character calls behind `Host`.
//
// Paths: the program's DOS paths are Windows paths already, so they go to
// the file system as given ('\' separators, drive letters kept: C:\SRC\A.ZEL
// is that file), turned from UTF-8 into UTF-16, and the file system's own
// case-insensitive lookup finds them. A path whose bytes are not UTF-8 (a
// list written on DOS) is read as code page 437. Names coming back (the
// directory search, the host paths of opened files) are UTF-8.
//
// Files: as on POSIX, a file is read from disk whole and its decoded text
// kept in memory while room allows (text_cache.h), found again by the path
// as the program gave it or, for another spelling, by the file's host path;
// the program's own writing or deleting of a file drops every cached text. Only regular disk
// files are read, replaced or deleted: a device name (NUL, CON, AUX) or a
// directory is none, and a file with the read-only attribute is neither
// replaced nor deleted. A file is known apart from every other by its
// volume's serial number and its file index.
//
// Writing: a file is written under a temporary name in the folder of the
// file it replaces and moved over it once complete, so a failed write (a
// full disk) leaves the old file as it was and no half file. The file left
// has exactly the name the program formed, even where it replaces one of
// another letter case. A symbolic link of the name is itself replaced, and
// the file it led to stays as it was.
//
// Console: standard output and standard error are buffered separately, and
// the other stream's buffer is flushed before a stream is written, so the
// two interleave as written. When a stream is a console, its code page 437
// bytes are written as their characters in UTF-16 (`WriteConsoleW`),
// whatever the console's code page, a line at a time; into a pipe or a file
// the bytes are written unchanged. A failed write to standard output is
// remembered for `flush_console`.
//
// Made before any file is opened: a standard handle that is not open is
// first replaced by one on NUL, so that the console is never written into a
// file the run opens under the same handle value (standard output for
// reading only, so that writing to it still fails).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/host.h"
#include "platform/native_io.h"
#include "platform/text_cache.h"

namespace zs {

/// The host the program runs on, on Windows.
class WindowsHost : public Host {
  public:
    /// `root`: the directory that relative paths start from; empty for the
    /// current directory (tests give a scratch directory). The console
    /// streams are the standard handles at construction.
    explicit WindowsHost(std::string root = "");
    /// Flushes the console.
    ~WindowsHost() override;
    WindowsHost(const WindowsHost&) = delete;
    WindowsHost& operator=(const WindowsHost&) = delete;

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
    std::string current_folder() override;
    std::size_t read_in(char* buffer, std::size_t size) override;
    void use_console_for_protocol() override;
    std::unique_ptr<OutputFile> open_append(std::string_view path) override;
    std::unique_ptr<Host> open_folder(std::string_view folder) override;
    void* allocate(std::size_t size) override;
    void release(void* block) override;

    /// Drops every cached text (called when a file is written or deleted).
    void forget_texts();

  private:
    struct Stream {
        void* handle = nullptr;  // the Win32 handle; null when there is none
        int console = -1;        // -1: not decided yet
    };
    // A path as the program gave it, once opened: the file's host path and
    // its folded form, the key of its text and identity.
    struct Known {
        std::string host_path;
        std::string key;
    };

    Stream& stream_of(ConsoleStream stream) { return stream == ConsoleStream::Out ? out_ : err_; }
    std::wstring on_disk(std::string_view path) const;
    std::string host_path_of(std::string_view path);

    std::string root_;
    // Numbers the temporary files of this host's writes.
    unsigned long temporaries_ = 0;
    Stream out_;
    Stream err_;
    ConsoleBuffers console_;
    // Decoded texts by folded host path, and each path as the program gave it, so that opening it
    // again asks nothing of the disk while its text is kept.
    TextCache texts_;
    std::unordered_map<std::string, Known> known_by_name_;
    // The identity of each file read, by folded host path, from its open.
    std::unordered_map<std::string, std::string> identities_;
    // The host spelling of each directory part of an opened path, as given.
    std::unordered_map<std::string, std::string> spelled_;
};

/// The command line as UTF-8 words (argv[0] first), read from the wide
/// command line, so that arguments in any script reach the program.
std::vector<std::string> plat_windows_arguments();

}  // namespace zs
