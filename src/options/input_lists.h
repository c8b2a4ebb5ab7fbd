// The input lists and the list of source files they name. Each input file
// is an OLL list (one file name or wildcard pattern per line, and "ZS:"
// lines that carry flags), a BLD build list (a header line, then one file
// with its extension and an optional alias per line) or, with -idk, a
// module that is itself the only source file of that input. The lists are
// read through the preprocessor, so comments, macros, includes and
// conditionals work in them as in source.
//
// `source_files` keeps the order in which the inputs name the files; later
// phases append to it (modules named by LOADM) and the report phase adds
// entries at the front and sorts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zs {

struct Preprocessor;
struct Procedure;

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

/// One entry of `source_files`; a heap block of its own, never released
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
};

/// The first entry; entries are appended at the end.
extern SourceFile* source_files;
/// The header line of each BLD input (empty for other formats).
extern std::string list_headers[2];

/// Reads every input file of `input_files` in order (a flag line of the
/// first list may add the second). Findings go to the diagnostics.
void inp_read_lists();

/// The extension of a source file of the chosen kind: "ZEL" with -fzel,
/// "PPO" with -fppo (a module input, an OB3 or ZOB object, a LOADM name).
const char* inp_source_extension();
/// The default extension of an input file in the input format in force:
/// "OLL", "BLD", or for a module the source extension.
const char* inp_input_extension();

/// Reads the lines of an opened OLL list for input `list_index`.
void inp_read_oll(Preprocessor* pp, std::uint16_t list_index);
/// Reads the lines of an opened BLD list for input `list_index`.
void inp_read_bld(Preprocessor* pp, std::uint16_t list_index);

/// Appends an entry: the path and alias (cut to 13) copied, at most 4
/// characters of the extension, the order count from the extension.
/// Error 200 (fatal, unpositioned) when memory is exhausted.
SourceFile* inp_add_source(std::uint16_t list_index, std::string_view extension,
                           std::string_view path, std::string_view alias);

/// A blank entry from the heap, in no list; null when memory is exhausted.
SourceFile* inp_new_source();

/// True when the entry's extension is "ZEL" or "PPO" in any letter case:
/// only those files are read as source.
bool inp_is_source(const SourceFile* entry);

/// Releases every entry and empties the headers (tests only).
void inp_reset();

}  // namespace zs
