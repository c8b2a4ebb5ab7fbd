// The host behind one interface. Everything the program needs of the
// operating system (console, environment, text files, directory search,
// clock and heap) goes through `Host`, so that the rest of the program never
// touches the host directly and the tests can run it on `FakeHost`, which
// keeps files in memory. A run is handed its host by reference; there is no
// host of the process.
//
// The program thinks in MS-DOS terms: paths use '\' (and "A:" drive
// prefixes), names are upper case, text files have CR LF line ends and may
// end at a Ctrl-Z byte. The POSIX host maps the paths onto its file system
// (see dos_path.h); on Windows they are the file system's own. Both read
// text files by the same rules (text_mode.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zs {

/// Local date and time as the popularity listing prints it.
struct DateTime {
    int day = 1;
    int month = 1;
    int year = 1980;
    int hour = 0;
    int minute = 0;
};

/// Attribute bits of a directory entry, as DOS gives them.
inline constexpr std::uint8_t ATTR_READ_ONLY = 0x01;
inline constexpr std::uint8_t ATTR_HIDDEN = 0x02;
inline constexpr std::uint8_t ATTR_SYSTEM = 0x04;
inline constexpr std::uint8_t ATTR_VOLUME = 0x08;
inline constexpr std::uint8_t ATTR_DIRECTORY = 0x10;

/// One match of a directory search: the name (upper case, no directory)
/// and its attribute byte.
struct DirEntry {
    std::string name;
    std::uint8_t attributes = 0;
};

/// A text file opened for reading, in DOS text mode: a CR before LF is
/// dropped and a Ctrl-Z byte ends the file. The whole text is held in
/// memory, so reading a line costs no system call.
class InputFile {
  public:
    virtual ~InputFile() = default;
    /// Reads as `fgets` does: at most size - 1 bytes up to and including the
    /// next '\n', then a NUL, and gives in `length` the bytes read, a NUL
    /// byte of the file counted like any other, so that a reader can see the
    /// whole line (and need not measure it). Returns false, with `length` 0,
    /// at the end of the file (nothing read) or after a read error (see
    /// `failed`).
    virtual bool read_measured_line(char* buffer, std::size_t size, std::size_t& length) = 0;
    /// The same, for a reader that wants only the C string.
    bool read_line(char* buffer, std::size_t size) {
        std::size_t length = 0;
        return read_measured_line(buffer, size, length);
    }
    /// True once a read has failed (as `ferror`).
    virtual bool failed() const = 0;
    /// The whole text (text mode applied) where the file holds it in memory
    /// and will read it whole, shared by every open of the file; null where
    /// it does not. Nothing is read by asking.
    virtual std::shared_ptr<const std::string> shared_text() const { return nullptr; }
    /// Closes the file; false if closing failed. A later call gives the same
    /// result, and the text stays readable (it is held in memory): a reader
    /// that must close a file before it is done with it reads on.
    virtual bool close() = 0;

    /// The path of the file on the host as it was opened ('/' separators,
    /// the letter case on disk; relative to the host's root unless the
    /// program named it absolutely, and then with its drive on Windows:
    /// C:/SRC/A.ZEL).
    const std::string& host_path() const { return host_path_; }
    void set_host_path(std::string path) { host_path_ = std::move(path); }

  private:
    std::string host_path_;
};

/// A text file opened for writing. Text is written as given, with LF line
/// ends. The file appears whole or not at all: nothing of it shows under its
/// name (and an old file of that name stays as it was) until `close` has
/// put the finished file in place. A file destroyed without `close` is
/// dropped, the old one left as it was.
class OutputFile {
  public:
    virtual ~OutputFile() = default;
    /// Appends bytes; false if the write failed (then every later write
    /// and `close` fail too).
    virtual bool write(std::string_view bytes) = 0;
    /// Flushes, closes and puts the file in place under its name, replacing
    /// the old file; false if any write, the flush, the close or putting it
    /// in place failed, and then the old file, if any, stays. Called at
    /// most once.
    virtual bool close() = 0;
};

/// The two console streams.
enum class ConsoleStream { Out, Err };

/// The operating system as the program sees it.
class Host {
  public:
    virtual ~Host() = default;

    /// Writes bytes to standard output (the console).
    virtual void write_out(std::string_view bytes) = 0;
    /// Writes bytes to standard error.
    virtual void write_err(std::string_view bytes) = 0;
    /// Writes out what the console streams hold buffered. False once any
    /// write to standard output has failed in this run (a full disk, a
    /// closed descriptor): the run then ends with status 2.
    virtual bool flush_console() = 0;
    /// True when the stream is a terminal, where message texts show their
    /// control bytes as visible escapes.
    virtual bool is_terminal(ConsoleStream stream) = 0;
    /// The value of an environment variable, or none if it is not set.
    virtual std::optional<std::string> get_env(std::string_view name) = 0;

    /// Opens a text file for reading; null if it cannot be opened. `path` is
    /// a DOS path ('\' separators, any letter case). Only a regular file
    /// opens (never a directory, a device or a pipe), and opening never
    /// waits.
    virtual std::unique_ptr<InputFile> open_read(std::string_view path) = 0;
    /// Opens a text file for writing (see `OutputFile`); null if it cannot
    /// be created, or if the file it would replace (of this name, or of this
    /// name in another letter case, which on DOS is the same file) is no
    /// regular file or may not be written.
    virtual std::unique_ptr<OutputFile> open_write(std::string_view path) = 0;
    /// True if the file can be opened for reading.
    virtual bool file_exists(std::string_view path) = 0;
    /// Deletes a file; false if it did not exist or could not be deleted
    /// (no regular file, or one that may not be written).
    virtual bool delete_file(std::string_view path) = 0;
    /// The host paths (as `InputFile::host_path` gives them) of the existing
    /// files that `open_write` or `delete_file` of `path` would replace or
    /// remove: the file of that name, or the one of that name in another
    /// letter case. Empty when there is none.
    virtual std::vector<std::string> write_targets(std::string_view path) = 0;
    /// What tells an existing file from every other, however its path is
    /// spelt (links, "." and ".." components, relative or absolute): equal
    /// for two host paths exactly when they lead to the same file; empty
    /// when the path leads to no file.
    virtual std::string file_identity(std::string_view host_path) = 0;
    /// Directory search: every entry whose name matches the wildcard
    /// pattern of the name part of `pattern` ('*' any run, '?' one
    /// character, any letter case), in the directory that `pattern` names;
    /// names in upper case, sorted by name.
    virtual std::vector<DirEntry> find_files(std::string_view pattern) = 0;

    /// The current local date and time.
    virtual DateTime now() = 0;

    /// The folder that relative host paths (`InputFile::host_path`) start
    /// from, absolute, with '/' separators; empty when the host cannot
    /// tell. The machine formats name files relative to it.
    virtual std::string current_folder() { return {}; }

    /// Heap blocks for the program's pools and large records; null when
    /// memory is exhausted (a test host can fail on purpose).
    virtual void* allocate(std::size_t size) = 0;
    virtual void release(void* block) = 0;
    /// `release` that accepts null.
    void release_if(void* block) {
        if (block != nullptr)
            release(block);
    }

    // What the language server needs beyond a run: its protocol on the
    // console streams, a log, and a fresh view of the files for each check.
    // A host that has none of these keeps the defaults.

    /// Reads what standard input holds, at most `size` bytes, waiting until
    /// some arrive; 0 at the end of the input or after a read error.
    virtual std::size_t read_in(char* buffer, std::size_t size) {
        (void)buffer;
        (void)size;
        return 0;
    }
    /// From now on standard output carries a protocol: its bytes go out
    /// unchanged even on a terminal, and an output whose reader is gone (a
    /// closed pipe) is a failed write rather than the end of the process.
    virtual void use_console_for_protocol() {}
    /// Opens a text file to append to, creating it when missing; each write
    /// reaches the file at once (a log that outlives whatever ends the
    /// process). Null when it cannot be opened.
    virtual std::unique_ptr<OutputFile> open_append(std::string_view path) {
        (void)path;
        return nullptr;
    }
    /// A host of its own over the same files whose relative paths start
    /// from `folder` (absolute, '/' separators) and which has read nothing
    /// yet, so it sees every file as it is now; its console is not the
    /// process's to use. Null when this host cannot make one.
    virtual std::unique_ptr<Host> open_folder(std::string_view folder) {
        (void)folder;
        return nullptr;
    }
};

}  // namespace zs
