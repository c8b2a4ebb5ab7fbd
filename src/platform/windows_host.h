// The real host on Windows: Win32 wide-character calls behind `Host`.
//
// Paths: the program's DOS paths are Windows paths already, so they go to
// the file system as given ('\' separators, drive letters kept: C:\SRC\A.ZEL
// is that file), turned from UTF-8 into UTF-16, and the file system's own
// case-insensitive lookup finds them. A path whose bytes are not UTF-8 (a
// list written on DOS) is read as code page 437. Names coming back (the
// directory search, the host paths of opened files) are UTF-8.
//
// Files: as on POSIX, each file is read from disk once per run and its
// decoded text kept in memory, found again by the path as the program gave
// it or, for another spelling, by the file's host path; the program's own
// writing or deleting of a file drops every cached text. Only disk files are read: a device name
// (NUL, CON) is no input file. A created file has exactly the name the program formed, even where
// the file existed in another letter case.
//
// Console: standard output and standard error are buffered separately, and
// the other stream's buffer is flushed before a stream is written, so the
// two interleave as written. When a stream is a console, its code page 437
// bytes are written as their characters in UTF-16 (`WriteConsoleW`),
// whatever the console's code page, a line at a time; into a pipe or a file
// the bytes are written unchanged.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/host.h"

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

    /// Writes out both console buffers.
    void flush();

    void write_out(std::string_view bytes) override;
    void write_err(std::string_view bytes) override;
    std::optional<std::string> get_env(std::string_view name) override;
    std::unique_ptr<InputFile> open_read(std::string_view path) override;
    std::unique_ptr<OutputFile> open_write(std::string_view path) override;
    bool file_exists(std::string_view path) override;
    bool delete_file(std::string_view path) override;
    std::vector<DirEntry> find_files(std::string_view pattern) override;
    DateTime now() override;
    void* allocate(std::size_t size) override;
    void release(void* block) override;

    /// Drops every cached text (called when a file is written or deleted).
    void forget_texts();

  private:
    struct Stream {
        void* handle;  // the Win32 handle; null when there is none
        std::string buffer;
        int console = -1;  // -1: not decided yet
    };
    struct Text {
        std::string host_path;
        std::shared_ptr<const std::string> text;
    };

    void write_stream(Stream& s, Stream& other, std::string_view bytes);
    void flush_stream(Stream& s);
    std::wstring on_disk(std::string_view path) const;
    std::string host_path_of(std::string_view path);
    std::unique_ptr<InputFile> opened(const Text& t) const;

    std::string root_;
    Stream out_;
    Stream err_;
    // Decoded texts by folded host path, and the key of each path as the
    // program gave it, so that opening it again asks nothing of the disk.
    std::unordered_map<std::string, Text> texts_;
    std::unordered_map<std::string, std::string> keys_by_name_;
    // The host spelling of each directory part of an opened path, as given.
    std::unordered_map<std::string, std::string> spelled_;
};

/// The command line as UTF-8 words (argv[0] first), read from the wide
/// command line, so that arguments in any script reach the program.
std::vector<std::string> plat_windows_arguments();

}  // namespace zs
