// The ordered build files (-b): for each input list a BLD list naming the
// same entries in popularity order, headed by the list's header line and two
// comment lines saying where it comes from. Entries with a procedure are
// written as compiled objects (OB3).
#pragma once

#include <cstddef>
#include <string>

#include "reports/popularity.h"

namespace zs {

class Program;
struct Settings;

/// The -b output file of input `input_index`: upper case, with the default
/// extension BLD.
std::string rpt_bld_name(const Settings& settings, std::size_t input_index);

/// Writes the -b output file of input `input_index` (upper case, default
/// extension BLD) from the sorted source list; `input_name` is the input
/// file's name with its default extension. Rewrites each entry's path in
/// place (last '.' becomes a tab). Error 1 if the file cannot be opened,
/// 46 if it cannot be written.
void rpt_ordered_bld(Program& program, const ReportBaseNames& base_names, std::size_t input_index,
                     const std::string& input_name);

}  // namespace zs
