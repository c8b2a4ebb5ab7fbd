// The host behind one interface. Everything the program needs of the
// operating system (console, environment, text files, directory search,
// clock and heap) goes through `Host`, so that the rest of the program never
// touches the host directly and the tests can run it on `FakeHost`, which
// keeps files in memory. A run is handed its host by reference; there is no
// host of the process.
//
// The program thinks in MS-DOS terms: paths use '\' (and "A:" drive
// prefixes), names are upper case, text files have CR LF line ends and may
// end at a Ctrl-Z byte. The real host maps these onto the file system it
// runs on (see dos_path.h and text_mode.h).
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
    /// next '\n', then a NUL. Returns false at the end of the file (nothing
    /// read) or after a read error (see `failed`).
    virtual bool read_line(char* buffer, std::size_t size) = 0;
    /// As `read_line`, also giving in `length` the length of what was read
    /// as a C string (a NUL byte from the file ends it), so a reader of many
    /// lines need not measure each one again. The default measures it.
    virtual bool read_measured_line(char* buffer, std::size_t size, std::size_t& length);
    /// True once a read has failed (as `ferror`).
    virtual bool failed() const = 0;
    /// Closes the file; false if closing failed. Called at most once.
    virtual bool close() = 0;

    /// The path of the file on the host as it was opened ('/' separators,
    /// the letter case on disk; relative to the host's root unless the
    /// program named it absolutely).
    const std::string& host_path() const { return host_path_; }
    void set_host_path(std::string path) { host_path_ = std::move(path); }

  private:
    std::string host_path_;
};

/// A text file opened for writing (created or emptied). Text is written as
/// given, with LF line ends.
class OutputFile {
  public:
    virtual ~OutputFile() = default;
    /// Appends bytes; false if the write failed.
    virtual bool write(std::string_view bytes) = 0;
    /// Flushes and closes; false if that failed. Called at most once.
    virtual bool close() = 0;
};

/// The operating system as the program sees it.
class Host {
  public:
    virtual ~Host() = default;

    /// Writes bytes to standard output (the console).
    virtual void write_out(std::string_view bytes) = 0;
    /// Writes bytes to standard error.
    virtual void write_err(std::string_view bytes) = 0;
    /// The value of an environment variable, or none if it is not set.
    virtual std::optional<std::string> get_env(std::string_view name) = 0;

    /// Opens a text file for reading; null if it cannot be opened. `path` is
    /// a DOS path ('\' separators, any letter case).
    virtual std::unique_ptr<InputFile> open_read(std::string_view path) = 0;
    /// Opens (creates or empties) a text file for writing; null on failure.
    virtual std::unique_ptr<OutputFile> open_write(std::string_view path) = 0;
    /// True if the file can be opened for reading.
    virtual bool file_exists(std::string_view path) = 0;
    /// Deletes a file; false if it did not exist or could not be deleted.
    virtual bool delete_file(std::string_view path) = 0;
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
};

}  // namespace zs
