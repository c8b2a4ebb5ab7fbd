// The calling-structure listing: the call tree that the call-tree walk
// follows, one line per procedure reached, indented by call depth and joined
// to its caller by code page 437 box-drawing bytes. Each line is cut into
// pieces of `print_columns` characters; piece n goes to page file n
// (BASE.P00 to BASE.P15), and a page opened late is first padded with empty
// lines so that every page stays level with page 0.
//
// The walk owns the depth and the recursion test; this module owns the level
// states (one per indentation level, describing the branch from the
// procedure printed at that level to its callees), the line count and the
// page files. Page files are buffered here and written out in large chunks.
#pragma once

#include <cstdint>

namespace zs {

struct Procedure;

/// Number of page files: BASE.P00 to BASE.P15.
inline constexpr int LISTING_MAX_PAGES = 16;
/// Indentation levels that have a state (0 to 76); deeper lines carry no name.
inline constexpr int LISTING_MAX_LEVELS = 77;
/// Bytes of one indentation block and of the name field.
inline constexpr int LISTING_BLOCK_WIDTH = 13;
inline constexpr int LISTING_NAME_WIDTH = 11;
/// Room of the line buffer: 77 blocks and a name field fit.
inline constexpr int LISTING_LINE_SIZE = 1024;

/// Level states: the branch from the procedure printed at level k to its
/// callees at level k + 1.
inline constexpr std::uint8_t BRANCH_NONE = 0;    ///< no further callee is drawn
inline constexpr std::uint8_t BRANCH_FIRST = 1;   ///< printed; no callee yet
inline constexpr std::uint8_t BRANCH_MIDDLE = 2;  ///< a callee printed; more follow
inline constexpr std::uint8_t BRANCH_LAST = 3;    ///< next callee is the last of several
inline constexpr std::uint8_t BRANCH_ONLY = 4;    ///< next callee is the only one

/// Start of the walk phase (with `calling_structure` on): forgets the page
/// handles and deletes BASE.P00 to BASE.P15 of `report_base_names`[0];
/// deletes that fail are ignored. Level states and line count are kept.
void rpt_listing_reset();

/// Writes the line of a starting procedure (depth 0, not recursive); level 0
/// becomes `BRANCH_FIRST`.
void rpt_listing_root(const Procedure* procedure);

/// Writes the line of a callee at `depth` (1 or more), called for every call
/// site in order; `last` marks the caller's last call site, `recursive` a
/// callee already on the current path (drawn in brackets).
void rpt_listing_callee(const Procedure* callee, std::int32_t depth, bool recursive, bool last);

/// Builds and writes one line: the connectors of levels 0 to depth - 1 (at
/// most 77 blocks) and, below depth 77, the 11-character name field. A page
/// file that cannot be opened gives error 1 and switches
/// `calling_structure` off.
void rpt_listing_line(const Procedure* procedure, std::int32_t depth, bool recursive);

/// Writes out the buffered lines and closes the page files. Call once the
/// walk is over (also when the listing was switched off on the way), and
/// before the program ends; harmless when no page is open.
void rpt_listing_close();

/// Lines written so far (never wraps).
std::uint64_t rpt_listing_line_count();

/// Forgets all listing state: page handles (unwritten lines are dropped),
/// level states and line count (tests only).
void calling_structure_reset();

}  // namespace zs
