// The program's flags: the settings and lists that the flags fill, with
// their defaults, and the two tables handed to the flag parser. Filled from
// ZS, then the command line, then OLL flag lines; later read by the phases.
// A `Settings` is a plain value: a run owns one, and the flag tables are
// made over it (`SettingsFlags`), so nothing of the flags lives outside a
// run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "options/flag_parser.h"

namespace zs {

inline constexpr std::int16_t TARGET_WORK_OUT = 0xFF;
inline constexpr std::int16_t INPUT_BLD = 1;
inline constexpr std::int16_t INPUT_OLL = 2;
inline constexpr std::int16_t INPUT_MODULE = 3;
inline constexpr std::int16_t SOURCE_ZEL = 1;
inline constexpr std::int16_t SOURCE_PPO = 2;

/// Every setting and list of a run, with its default.
struct Settings {
    std::int16_t warnings_enabled = 1;              // -w
    std::int16_t popularity_listing = 0;            // -p
    std::int16_t rigorous_globals = 0;              // -g
    std::int16_t calling_structure = 0;             // -o
    std::int16_t debug_mode = 0;                    // -debug
    std::int16_t target_machine = TARGET_WORK_OUT;  // -t...
    std::int16_t machine_mask = 0xFF;               // narrowed while reading
    std::int16_t input_format = INPUT_OLL;          // -ibld, -ioll, -idk
    std::int16_t source_kind = SOURCE_ZEL;          // -fzel, -fppo
    std::int16_t odb_threshold = 10;                // -T
    std::int16_t print_columns = 80;                // -c

    std::vector<std::string> input_files;       // positional, 2
    std::vector<std::string> output_bld_files;  // -b, 2
    std::vector<std::string> source_paths;      // -d, 8
    std::vector<std::string> lex_paths;         // -s, 8
    std::vector<std::string> start_procedures;  // -r, 8
    std::vector<std::string> lex_names;         // -l, 16
    std::vector<std::string> define_names;      // -D, 16
    std::vector<std::string> undefine_names;    // -U, 16
    std::vector<std::string> include_paths;     // -I, 16
};

/// Rows of the two tables, the end rows included.
inline constexpr std::size_t SWITCH_FLAG_ROWS = 22;
inline constexpr std::size_t TEXT_FLAG_ROWS = 10;

/// The flag tables of zelscan, their rows pointing into one `Settings`.
/// Table order matters: the parser takes the first row whose name begins
/// an argument, so longer names stand before the shorter names they begin
/// with.
struct SettingsFlags {
    explicit SettingsFlags(Settings& settings);
    SettingsFlags(const SettingsFlags&) = delete;
    SettingsFlags& operator=(const SettingsFlags&) = delete;

    std::array<FlagSpec, SWITCH_FLAG_ROWS> switches;
    std::array<TextFlagSpec, TEXT_FLAG_ROWS> texts;
};

}  // namespace zs
