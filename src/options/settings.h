// The program's flags: the settings and lists that the flags fill, with
// their defaults, and the two tables handed to the flag parser. Filled from
// ZS, then the command line, then OLL flag lines; later read by the phases.
#pragma once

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

extern std::int16_t warnings_enabled;    // -w
extern std::int16_t popularity_listing;  // -p
extern std::int16_t rigorous_globals;    // -g
extern std::int16_t calling_structure;   // -o
extern std::int16_t debug_mode;          // -debug
extern std::int16_t target_machine;      // -t...
extern std::int16_t machine_mask;        // narrowed while reading
extern std::int16_t input_format;        // -ibld, -ioll, -idk
extern std::int16_t source_kind;         // -fzel, -fppo
extern std::int16_t odb_threshold;       // -T
extern std::int16_t print_columns;       // -c

extern std::vector<std::string> input_files;       // positional, 2
extern std::vector<std::string> output_bld_files;  // -b, 2
extern std::vector<std::string> source_paths;      // -d, 8
extern std::vector<std::string> lex_paths;         // -s, 8
extern std::vector<std::string> start_procedures;  // -r, 8
extern std::vector<std::string> lex_names;         // -l, 16
extern std::vector<std::string> define_names;      // -D, 16
extern std::vector<std::string> undefine_names;    // -U, 16
extern std::vector<std::string> include_paths;     // -I, 16

extern const FlagSpec switch_flags[];
extern const TextFlagSpec text_flags[];

/// Restores every setting and list to its default (tests only).
void settings_reset();

}  // namespace zs
