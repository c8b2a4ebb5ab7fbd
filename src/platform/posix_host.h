// The real host: POSIX system calls behind `Host`.
//
// Files: DOS paths are resolved by `DosResolver` (dos_path.h) against the
// file system. A file is read from disk whole and its decoded text kept in
// memory, keyed by resolved path, while room allows (text_cache.h);
// writing or deleting a path drops
// its cached text, and creating or deleting a file brings the cached listing
// of its directory up to date.
//
// Writing: a file is written under a temporary name in the folder of the
// file it replaces and renamed over it once complete, so a failed write
// (a full disk, a file size limit) leaves the old file as it was and no
// half file. A file reached through a symbolic link is replaced where the
// link leads, and keeps its permission bits. Only a regular file that may
// be written is replaced or deleted, also when it differs from the name
// only in letter case.
//
// Console: standard output and standard error are buffered separately; the
// other stream's buffer is flushed before a stream is written, so the two
// interleave as written, and both are flushed at exit. On a UTF-8 terminal
// the code page 437 bytes are written as UTF-8 (cp437.h). A failed write to
// standard output is remembered for `flush_console`. The language server
// reads its protocol from standard input (`read_in`) and, once the console
// is its protocol's, writes standard output unconverted with SIGPIPE
// ignored, so a client that is gone is a failed write.
//
// Made once per process, before any file is opened (the hosts that
// `open_folder` makes for the server's checks repeat this harmlessly, and
// never write to the console): a standard descriptor
// that is closed is first opened on /dev/null, so that no file the run opens
// takes its number (standard output for reading only, so that writing to it
// still fails); and SIGXFSZ is ignored, so that passing the file size limit
// is a failed write rather than the end of the process.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/dos_path.h"
#include "platform/host.h"
#include "platform/native_io.h"
#include "platform/text_cache.h"

namespace zs {

/// The host the program runs on.
class PosixHost : public Host {
  public:
    /// `root`: the directory that relative paths start from; empty for the
    /// current directory (tests give a scratch directory).
    explicit PosixHost(std::string root = "");
    /// Flushes the console.
    ~PosixHost() override;
    PosixHost(const PosixHost&) = delete;
    PosixHost& operator=(const PosixHost&) = delete;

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
    void* allocate(std::size_t size) override;
    void release(void* block) override;
    std::size_t read_in(char* buffer, std::size_t size) override;
    void use_console_for_protocol() override;
    std::unique_ptr<OutputFile> open_append(std::string_view path) override;
    /// A `PosixHost` rooted at `folder`.
    std::unique_ptr<Host> open_folder(std::string_view folder) override;

    /// Drops the cached text of a resolved path and brings the listing of
    /// its directory up to date (called when a file is written or deleted).
    void forget(const std::string& resolved);
    /// The path on disk of a resolved host path.
    std::string on_disk(const std::string& resolved) const;

  private:
    struct Stream {
        int fd;
        int utf8 = -1;      // -1: not decided yet; 0 also for a protocol
        int terminal = -1;  // likewise
    };

    Stream& stream_of(ConsoleStream stream) { return stream == ConsoleStream::Out ? out_ : err_; }
    void write_stream(ConsoleStream stream, std::string_view bytes);

    std::string root_;
    // Numbers the temporary files of this host's writes.
    unsigned long temporaries_ = 0;
    Stream out_{1};
    Stream err_{2};
    ConsoleBuffers console_;
    DosResolver resolver_;
    // Cached texts by resolved path.
    TextCache texts_;
    // Resolved paths under the paths as the program gave them, for paths spelt otherwise than on
    // disk: a file opened again (every source includes a shared header) is found without
    // resolving its path on disk once more. Emptied whenever anything is written or deleted.
    std::unordered_map<std::string, std::string> resolved_by_name_;
    // The identity of each file read, by resolved path, from its open.
    std::unordered_map<std::string, std::string> identities_;
};

}  // namespace zs
