// The input lists and the list of source files they name. Each input file
// is an OLL list (one file name or wildcard pattern per line, and "ZS:"
// lines that carry flags), a BLD build list (a header line, then one file
// with its extension and an optional alias per line) or, with -idk, a
// module that is itself the only source file of that input. The lists are
// read through the preprocessor, so comments, macros, includes and
// conditionals work in them as in source.
//
// The source list keeps the order in which the inputs name the files; later
// phases append to it (modules named by LOADM) and the report phase adds
// entries at the front and sorts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zs {

class Host;
class Program;
struct Preprocessor;
struct Procedure;
struct Settings;
class SourceRecording;

/// Order count of an entry whose extension is exactly "BIN".
inline constexpr std::uint16_t BIN_THRESHOLD = 30000;
/// Beginning of an OLL line that carries flags (either letter case).
inline constexpr const char* LIST_FLAG_PREFIX = "ZS:";
/// Longest header line kept from a BLD list.
inline constexpr std::size_t LIST_HEADER_MAX = 199;
/// Room of an alias: 13 characters, the ':' the declaration pass appends,
/// and a terminator.
inline constexpr std::size_t SOURCE_ALIAS_SIZE = 15;
/// Longest alias kept from a BLD line.
inline constexpr std::size_t SOURCE_ALIAS_MAX = 13;
/// Room of an extension: 4 characters and a terminator.
inline constexpr std::size_t SOURCE_EXTENSION_SIZE = 5;

/// One entry of the source list; a heap block of its own, never released
/// before the end of the run.
struct SourceFile {
    /// The path as it will be opened, held whole; upper case except for a
    /// -d directory put in front of a BLD entry.
    std::string path;
    /// First procedure declared in the file (set by the declaration pass).
    Procedure* first_procedure = nullptr;
    /// Alias from a BLD line, or empty; the declaration pass appends ':'.
    char alias[SOURCE_ALIAS_SIZE] = {};
    /// Text after the first dot of the name, at most 4 characters.
    char extension[SOURCE_EXTENSION_SIZE] = {};
    /// The input file (0 or 1) that named the entry.
    std::uint16_t list_index = 0;
    /// Place in the report order: BIN_THRESHOLD, `odb_threshold` or a call count.
    std::uint16_t order_count = 0;
    SourceFile* next = nullptr;
    /// What the declaration pass read of the file, until the body pass takes
    /// it (owned by the program's `SourceRecordings`, source_reader.h).
    SourceRecording* recording = nullptr;
};

/// The source files of a run, in list order, the header line of each BLD
/// input (empty for other formats) and the name each input was read by.
/// Owns its entries.
class SourceList {
  public:
    explicit SourceList(Host& host) : host_(host) {}
    ~SourceList();
    SourceList(const SourceList&) = delete;
    SourceList& operator=(const SourceList&) = delete;

    /// The first entry; entries are appended at the end.
    SourceFile* first = nullptr;
    std::string headers[2];
    /// Each input's name as it was read: upper case, with the default
    /// extension of the input format in force then (a flag line of the
    /// first list may change the format of the second).
    std::string input_names[2];

    /// A blank entry from the heap, in no order yet: the caller links it
    /// into the chain from `first` at once (the list releases what that
    /// chain holds). Null when memory is exhausted.
    SourceFile* new_entry();
    /// Links an entry made by `new_entry` in at the end.
    void append(SourceFile* entry);
    /// True when an entry has this path in any letter case (DOS paths name
    /// the same file in any case; opening a file upper-cases its entry's
    /// path in place). Linear over all lookups: entries appended since the
    /// last look are taken in, and a list with another head is indexed anew.
    bool holds_path(std::string_view path);

  private:
    Host& host_;
    SourceFile* tail_ = nullptr;  // the last entry appended; may no longer be the end
    std::unordered_set<std::string> paths_;
    const SourceFile* paths_head_ = nullptr;
    const SourceFile* paths_last_ = nullptr;
};

/// Reads every input file of the settings' input files in order (a flag
/// line of the first list may add the second). Findings go to the
/// diagnostics.
void inp_read_lists(Program& program);

/// Where a file is found: `path` when it exists, else the first of
/// `folders` that holds `name` (the folder, '\' and the name), else empty.
std::string inp_find_file(Host& host, const std::string& path, const std::string& name,
                          const std::vector<std::string>& folders);

/// The extension of a source file of the chosen kind: "ZEL" with -fzel,
/// "PPO" with -fppo (a module input, an OB3 or ZOB object, a LOADM name).
const char* inp_source_extension(const Settings& settings);
/// The default extension of an input file in the input format in force:
/// "OLL", "BLD", or for a module the source extension.
const char* inp_input_extension(const Settings& settings);

/// True when an output name from a list's flag line stays in the current
/// folder: no folder part, no drive and no "..". A list from elsewhere may
/// not write anywhere else.
bool inp_is_local_output_name(std::string_view name);

/// Reads the lines of an opened OLL list for input `list_index`. A flag
/// line's -b name that is not local is refused with -10016 and dropped.
void inp_read_oll(Program& program, Preprocessor* pp, std::uint16_t list_index);
/// Reads the lines of an opened BLD list for input `list_index`.
void inp_read_bld(Program& program, Preprocessor* pp, std::uint16_t list_index);

/// Appends an entry: the path and alias (cut to 13) copied, at most 4
/// characters of the extension, the order count from the extension.
/// Error 200 (fatal, unpositioned) when memory is exhausted.
SourceFile* inp_add_source(Program& program, std::uint16_t list_index, std::string_view extension,
                           std::string_view path, std::string_view alias);

/// True when the entry's extension is "ZEL" or "PPO" in any letter case:
/// only those files are read as source.
bool inp_is_source(const SourceFile* entry);

}  // namespace zs
