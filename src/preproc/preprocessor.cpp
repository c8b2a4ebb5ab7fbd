// The preprocessor's public operations: opening an input, applying the
// settings, the two line readers, positions and closing. The work behind
// them lives in source_stack (physical lines), macro_table, macro_expand
// and directives; this file only sequences it and reports.
#include "preproc/preprocessor.h"

namespace zs {

int pp_current_position(const Preprocessor* pp, std::string& dir, std::string& name,
                        std::int32_t& line) {
    const SourceFrame& f = pp->frames[pp->current];
    dir = f.directory;
    name = f.name;
    line = f.line;
    return PP_OK;
}

std::int32_t pp_current_line(const Preprocessor* pp) { return pp->frames[pp->current].line; }

}  // namespace zs
