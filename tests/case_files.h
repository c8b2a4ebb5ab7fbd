// The whole-program cases as data. One folder per case under tests/cases,
// holding the input files, `cmd` (the program, zelscan or zelpp, and its
// arguments), an optional `env` (the value of ZS) and `expected/` (stdout,
// status, optional stderr, files/ that the run must leave with exactly
// those bytes, and optional windows-skip, why the case is not run on
// Windows). In expected text a line may hold {{ANY}}, which matches any
// run of characters within that line (for time stamps). The two runners
// share this reading and comparing: one runs the built programs in a
// scratch copy of each folder, the other runs every case in process, each
// on its own in-memory host and session.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zs::cases {

/// One case as its folder gives it.
struct Case {
    std::string name;
    std::vector<std::string> words;  ///< cmd split into words; words[0] the program
    std::optional<std::string> zs;   ///< the value of ZS, when the case sets it
    /// The input files by path relative to the folder ('/' separators); a
    /// directory is listed with a trailing '/' and no bytes.
    std::map<std::string, std::string> inputs;
    std::string stdout_text;
    std::optional<std::string> stderr_text;
    std::optional<int> status;
    /// expected/files, by relative path.
    std::map<std::string, std::string> files;
};

/// What a run left: its output, its status and every file of its folder.
struct Outcome {
    std::string out, err;
    int status = -1;
    std::map<std::string, std::string> files;  ///< by relative path, directories excluded
};

/// Whether a top-level entry of a case folder is the case's own (cmd, env,
/// expected/, a README) rather than an input of its run.
bool is_case_entry(const std::string& name);

/// The names of the case folders, sorted.
std::vector<std::string> case_names(const std::filesystem::path& cases_dir);
/// Reads one case folder.
Case read_case(const std::filesystem::path& cases_dir, const std::string& name);

/// Why a case cannot mean the same on Windows (a POSIX-only path form, names
/// that differ only in letter case, a DOS device name), from its
/// expected/windows-skip; none for a case that runs there too. Read apart
/// from the case, as its files may not even be readable on Windows.
std::optional<std::string> windows_skip(const std::filesystem::path& cases_dir,
                                        const std::string& name);

/// Every way the outcome differs from the case's expectation, one message
/// each (none: the case passes): stdout, status, stderr, each expected
/// file, and each file the run wrote or changed that the expectation does
/// not list.
std::vector<std::string> compare(const Case& c, const Outcome& outcome);

/// Every regular file below a folder, by '/'-separated relative path.
std::map<std::string, std::string> folder_files(const std::filesystem::path& root);

/// Whole bytes of a file.
std::string read_bytes(const std::filesystem::path& p);
/// Bytes with control and high bytes as \xNN escapes, for failure messages.
std::string visible(const std::string& s);

}  // namespace zs::cases
