// The program's flag tables and the settings behind them. Table order
// matters: the parser takes the first row whose name begins an argument,
// so longer names stand before the shorter names they begin with.
#include "options/settings.h"

namespace zs {

std::int16_t warnings_enabled = 1;
std::int16_t popularity_listing = 0;
std::int16_t rigorous_globals = 0;
std::int16_t calling_structure = 0;
std::int16_t debug_mode = 0;
std::int16_t target_machine = TARGET_WORK_OUT;
std::int16_t machine_mask = 0xFF;
std::int16_t input_format = INPUT_OLL;
std::int16_t source_kind = SOURCE_ZEL;
std::int16_t odb_threshold = 10;
std::int16_t print_columns = 80;

std::vector<std::string> input_files;
std::vector<std::string> output_bld_files;
std::vector<std::string> source_paths;
std::vector<std::string> lex_paths;
std::vector<std::string> start_procedures;
std::vector<std::string> lex_names;
std::vector<std::string> define_names;
std::vector<std::string> undefine_names;
std::vector<std::string> include_paths;

const FlagSpec switch_flags[] = {
    {FLAG_HELP, "?", nullptr, 0, 0},
    {FLAG_HELP, "-?", nullptr, 0, 0},
    {FLAG_PLUS_MINUS, "-g", &rigorous_globals, 1, 0},
    {FLAG_PLUS_MINUS, "-p", &popularity_listing, 1, 0},
    {FLAG_PLUS_MINUS, "-w", &warnings_enabled, 1, 0},
    {FLAG_PLUS_MINUS, "-o", &calling_structure, 1, 0},
    {FLAG_PLUS_MINUS, "-debug", &debug_mode, 1, 0},
    {FLAG_SET, "-tdkwa", &target_machine, 0x20, 0},
    {FLAG_SET, "-tdkw", &target_machine, 0x10, 0},
    {FLAG_SET, "-tdkg", &target_machine, 0x08, 0},
    {FLAG_SET, "-tdk", &target_machine, 0x04, 0},
    {FLAG_SET, "-tqv", &target_machine, 0x01, 0},
    {FLAG_SET, "-tnj", &target_machine, 0x02, 0},
    {FLAG_SET, "-t?", &target_machine, 0xFF, 0},
    {FLAG_SET, "-ibld", &input_format, INPUT_BLD, 0},
    {FLAG_SET, "-ioll", &input_format, INPUT_OLL, 0},
    {FLAG_SET, "-idk", &input_format, INPUT_MODULE, 0},
    {FLAG_SET, "-fzel", &source_kind, SOURCE_ZEL, 0},
    {FLAG_SET, "-fppo", &source_kind, SOURCE_PPO, 0},
    {FLAG_INT16, "-T", &odb_threshold, 0, 0},
    {FLAG_INT16, "-c", &print_columns, 0, 0},
    {FLAG_END, nullptr, nullptr, 0, 0},
};

const TextFlagSpec text_flags[] = {
    {2, "", nullptr, &input_files, 128},       {2, "-b", nullptr, &output_bld_files, 128},
    {8, "-d", nullptr, &source_paths, 100},    {8, "-s", nullptr, &lex_paths, 100},
    {8, "-r", nullptr, &start_procedures, 14}, {16, "-l", nullptr, &lex_names, 14},
    {16, "-D", nullptr, &define_names, 32},    {16, "-U", nullptr, &undefine_names, 32},
    {16, "-I", nullptr, &include_paths, 32},   {0, nullptr, nullptr, nullptr, 0},
};

void settings_reset() {
    warnings_enabled = 1;
    popularity_listing = 0;
    rigorous_globals = 0;
    calling_structure = 0;
    debug_mode = 0;
    target_machine = TARGET_WORK_OUT;
    machine_mask = 0xFF;
    input_format = INPUT_OLL;
    source_kind = SOURCE_ZEL;
    odb_threshold = 10;
    print_columns = 80;
    for (auto* list :
         {&input_files, &output_bld_files, &source_paths, &lex_paths, &start_procedures, &lex_names,
          &define_names, &undefine_names, &include_paths})
        list->clear();
}

}  // namespace zs
