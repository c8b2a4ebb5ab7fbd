// The calling-structure listing: the call tree that the call-tree walk
// follows, one line per procedure reached, indented by call depth and joined
// to its caller by code page 437 box-drawing bytes. Each line is cut into
// pieces of `print_columns` characters; piece n goes to page file n
// (BASE.P00 to BASE.P15), and a page opened late is first padded with empty
// lines so that every page stays level with page 0.
//
// The walk owns the depth and the recursion test and tells the listing of
// each line; the listing owns the level states (one per indentation level,
// describing the branch from the procedure printed at that level to its
// callees), the line count and the page files.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "checks/call_walk.h"
#include "platform/host.h"

namespace zs {

struct Procedure;
struct Settings;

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

/// The name of page file `page` (0 to 15) of a listing named after `base_name`:
/// BASE.P00 to BASE.P15.
std::string rpt_page_name(const std::string& base_name, int page);

/// The listing of one run. Page files are buffered here and written out
/// in large chunks; they stay open until `close`, and each appears whole
/// or not at all.
class Listing : public WalkListener {
  public:
    /// Writes through `host`, reports error 1 to `diag`, and reads the
    /// printer width from the settings, whose calling structure it switches
    /// off when a page file cannot be opened.
    Listing(Host& host, Diagnostics& diag, Settings& settings);
    ~Listing() override;
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    /// Start of the walk phase (with the calling structure on): pages are
    /// named after `base_name`; forgets the page handles and deletes
    /// BASE.P00 to BASE.P15; deletes that fail are ignored. Level states and
    /// line count are kept.
    void reset(const std::string& base_name);

    /// The line of a starting procedure (depth 0, not recursive); level 0
    /// becomes `BRANCH_FIRST`.
    void walk_root(const Procedure* procedure) override;
    /// The line of a callee at `depth` (1 or more), called for every call
    /// site in order; `last` marks the caller's last call site, `recursive`
    /// a callee already on the current path (drawn in brackets).
    void walk_callee(const Procedure* callee, std::string_view name, std::int32_t depth,
                     bool recursive, bool last) override;

    /// Builds and writes one line: the connectors of levels 0 to depth - 1
    /// (at most 77 blocks) and, below depth 77, the 11-character name field.
    /// A page file that cannot be opened gives error 1 and switches the
    /// calling structure off.
    void line(std::string_view name, std::int32_t depth, bool recursive);

    /// Writes out the buffered lines and closes the page files, each put in
    /// place whole; a page that could not be written gives error 46 and is
    /// left out. Call once the walk is over (also when the listing was
    /// switched off on the way); harmless when no page is open. Pages not
    /// closed (a fatal message unwinding) are dropped.
    void close();

    /// Lines written so far (never wraps).
    std::uint64_t line_count() const { return line_count_; }

  private:
    struct Page {
        std::unique_ptr<OutputFile> file;
        std::string buffer;
    };

    std::uint8_t* level_state(std::int32_t k);
    std::string page_name(int page) const;
    void flush_page(Page& page);
    void append_to_page(Page& page, std::string_view bytes);
    bool open_page(int page);
    void append_name_field(std::size_t& length, std::string_view name, bool recursive);

    Host& host_;
    Diagnostics& diag_;
    Settings& settings_;
    std::string base_name_;
    std::array<Page, LISTING_MAX_PAGES> pages_;
    // 64-bit: a large call graph writes far more than 65,535 lines, and a
    // page opened late must still be padded with one line for each.
    std::uint64_t line_count_ = 0;
    std::array<std::uint8_t, LISTING_MAX_LEVELS> levels_{};
    char line_[LISTING_LINE_SIZE];
};

}  // namespace zs
