// The flag tables over one run's settings. The rows are those of the help
// text; keep their order (longest prefixes first).
#include "options/settings.h"

namespace zs {

SettingsFlags::SettingsFlags(Settings& s)
    : switches{{
          {FLAG_HELP, "?", nullptr, 0, 0},
          {FLAG_HELP, "-?", nullptr, 0, 0},
          {FLAG_PLUS_MINUS, "-g", &s.rigorous_globals, 1, 0},
          {FLAG_PLUS_MINUS, "-p", &s.popularity_listing, 1, 0},
          {FLAG_PLUS_MINUS, "-w", &s.warnings_enabled, 1, 0},
          {FLAG_PLUS_MINUS, "-o", &s.calling_structure, 1, 0},
          {FLAG_PLUS_MINUS, "-debug", &s.debug_mode, 1, 0},
          {FLAG_SET, "-tdkwa", &s.target_machine, 0x20, 0},
          {FLAG_SET, "-tdkw", &s.target_machine, 0x10, 0},
          {FLAG_SET, "-tdkg", &s.target_machine, 0x08, 0},
          {FLAG_SET, "-tdk", &s.target_machine, 0x04, 0},
          {FLAG_SET, "-tqv", &s.target_machine, 0x01, 0},
          {FLAG_SET, "-tnj", &s.target_machine, 0x02, 0},
          {FLAG_SET, "-t?", &s.target_machine, 0xFF, 0},
          {FLAG_SET, "-ibld", &s.input_format, INPUT_BLD, 0},
          {FLAG_SET, "-ioll", &s.input_format, INPUT_OLL, 0},
          {FLAG_SET, "-idk", &s.input_format, INPUT_MODULE, 0},
          {FLAG_SET, "-fzel", &s.source_kind, SOURCE_ZEL, 0},
          {FLAG_SET, "-fppo", &s.source_kind, SOURCE_PPO, 0},
          {FLAG_INT16, "-T", &s.odb_threshold, 0, 0},
          {FLAG_INT16, "-c", &s.print_columns, 0, 0},
          {FLAG_END, nullptr, nullptr, 0, 0},
      }},
      texts{{
          {2, "", nullptr, &s.input_files, 128},
          {2, "-b", nullptr, &s.output_bld_files, 128},
          {8, "-d", nullptr, &s.source_paths, 100},
          {8, "-s", nullptr, &s.lex_paths, 100},
          {8, "-r", nullptr, &s.start_procedures, 14},
          {16, "-l", nullptr, &s.lex_names, 14},
          {16, "-D", nullptr, &s.define_names, 32},
          {16, "-U", nullptr, &s.undefine_names, 32},
          {16, "-I", nullptr, &s.include_paths, 32},
          {0, nullptr, nullptr, nullptr, 0},
      }} {}

}  // namespace zs
