// The calling-structure listing. Each line is built in `Listing::line` from
// one 13-byte block per level above the procedure and an 11-character name
// field, then cut into pieces of `print_columns` characters, piece p going to
// page file p. A page file is opened the first time a line reaches it and is
// first given one empty line for every line written before, so all pages
// stay level with page 0.
//
// Output is collected per page in a buffer and handed to the host in large
// chunks; the page files stay open until `Listing::close`, which checks
// that each was written whole.
#include "reports/calling_structure.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "model/model.h"
#include "options/settings.h"
#include "platform/host.h"

namespace zs {

namespace {

// A page's buffer is written out once it holds this much.
constexpr std::size_t PAGE_FLUSH_SIZE = 256 * 1024;

// Indentation blocks, code page 437: 0xB3 vertical line, 0xC0 lower-left
// corner, 0xC2 downward tee, 0xC3 rightward tee, 0xC4 horizontal line.
constexpr char CONNECTOR_FIRST[] = "\x20\x20\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4";
constexpr char CONNECTOR_MIDDLE[] = "           \xC3\xC4";
constexpr char CONNECTOR_LAST[] = "           \xC0\xC4";
constexpr char CONNECTOR_ONLY[] = "\x20\x20\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
constexpr char BLOCK_BLANK[] = "             ";
constexpr char OUTER_VERTICAL[] = "           \xB3 ";

static_assert(sizeof(CONNECTOR_FIRST) == LISTING_BLOCK_WIDTH + 1);
static_assert(sizeof(CONNECTOR_MIDDLE) == LISTING_BLOCK_WIDTH + 1);
static_assert(sizeof(CONNECTOR_LAST) == LISTING_BLOCK_WIDTH + 1);
static_assert(sizeof(CONNECTOR_ONLY) == LISTING_BLOCK_WIDTH + 1);
static_assert(sizeof(BLOCK_BLANK) == LISTING_BLOCK_WIDTH + 1);
static_assert(sizeof(OUTER_VERTICAL) == LISTING_BLOCK_WIDTH + 1);
static_assert(LISTING_MAX_LEVELS * LISTING_BLOCK_WIDTH + LISTING_NAME_WIDTH <= LISTING_LINE_SIZE);

}  // namespace

Listing::Listing(Host& host, Diagnostics& diag, Settings& settings)
    : host_(host), diag_(diag), settings_(settings) {}

Listing::~Listing() = default;

// The state of level k, or null for a level outside the table (below 0 or
// 77 and deeper), whose updates are left out.
std::uint8_t* Listing::level_state(std::int32_t k) {
    if (k < 0 || k >= LISTING_MAX_LEVELS)
        return nullptr;
    return &levels_[static_cast<std::size_t>(k)];
}

std::string rpt_page_name(const std::string& base_name, int page) {
    std::string name = base_name;
    name += ".P";
    name += static_cast<char>('0' + page / 10);
    name += static_cast<char>('0' + page % 10);
    return name;
}

std::string Listing::page_name(int page) const {
    return rpt_page_name(base_name_, page);
}

void Listing::flush_page(Page& page) {
    if (page.file != nullptr && !page.buffer.empty()) {
        page.file->write(page.buffer);  // a failure fails the close
        page.buffer.clear();
    }
}

void Listing::append_to_page(Page& page, std::string_view bytes) {
    page.buffer.append(bytes);
    if (page.buffer.size() >= PAGE_FLUSH_SIZE)
        flush_page(page);
}

// Opens page file `page` and pads it with an empty line for every line
// written so far. On failure reports error 1 and gives false.
bool Listing::open_page(int page) {
    std::string name = page_name(page);
    Page& target = pages_[static_cast<std::size_t>(page)];
    target.file = host_.open_write(name);
    if (target.file == nullptr) {
        diag_.report(MSG_CANNOT_OPEN, Position{}, name.c_str());
        return false;
    }
    target.buffer.clear();
    target.buffer.reserve(PAGE_FLUSH_SIZE + LISTING_LINE_SIZE);
    const std::string newlines(PAGE_FLUSH_SIZE, '\n');
    for (std::uint64_t left = line_count_; left > 0;) {
        std::size_t n = left < newlines.size() ? static_cast<std::size_t>(left) : newlines.size();
        append_to_page(target, std::string_view(newlines.data(), n));
        left -= n;
    }
    return true;
}

// The name field: "[%-9.9s]" for a recursive call, else "%-11.11s".
void Listing::append_name_field(std::size_t& length, std::string_view name, bool recursive) {
    const std::size_t width = recursive ? LISTING_NAME_WIDTH - 2 : LISTING_NAME_WIDTH;
    if (name.size() > width)
        name = name.substr(0, width);
    char* out = line_ + length;
    if (recursive)
        *out++ = '[';
    std::memcpy(out, name.data(), name.size());
    std::memset(out + name.size(), ' ', width - name.size());
    out += width;
    if (recursive)
        *out++ = ']';
    length = static_cast<std::size_t>(out - line_);
}

void Listing::reset(const std::string& base_name) {
    base_name_ = base_name;
    for (int page = 0; page < LISTING_MAX_PAGES; ++page) {
        Page& target = pages_[static_cast<std::size_t>(page)];
        target.file.reset();
        target.buffer.clear();
        host_.delete_file(page_name(page));
    }
}

void Listing::walk_root(const Procedure* procedure) {
    line(procedure->name, 0, false);
    levels_[0] = BRANCH_FIRST;
}

void Listing::walk_callee(const Procedure*, std::string_view name, std::int32_t depth,
                          bool recursive, bool last) {
    if (std::uint8_t* caller = level_state(depth - 1); last && caller != nullptr) {
        if (*caller != BRANCH_NONE)
            *caller = *caller == BRANCH_FIRST ? BRANCH_ONLY : BRANCH_LAST;
    }
    if (std::uint8_t* own = level_state(depth); own != nullptr)
        *own = BRANCH_FIRST;
    line(name, depth, recursive);
}

// Builds the line: for levels k < depth - 1 the outer block (a vertical line
// while that level still has callees to draw), for level depth - 1 the
// connector of its state, which then advances (FIRST -> MIDDLE, LAST or
// ONLY -> NONE). At most 77 blocks; a line that has all 77 carries no name.
// Then writes it across the pages; an open failure ends the listing for
// the run without counting the line.
void Listing::line(std::string_view name, std::int32_t depth, bool recursive) {
    if (!settings_.calling_structure)
        return;
    std::size_t length = 0;
    const std::int32_t blocks = depth < LISTING_MAX_LEVELS ? depth : LISTING_MAX_LEVELS;
    for (std::int32_t k = 0; k < blocks; ++k) {
        std::uint8_t& state = levels_[static_cast<std::size_t>(k)];
        const char* block = BLOCK_BLANK;
        if (k == depth - 1) {
            switch (state) {
                case BRANCH_FIRST:
                    block = CONNECTOR_FIRST;
                    state = BRANCH_MIDDLE;
                    break;
                case BRANCH_MIDDLE:
                    block = CONNECTOR_MIDDLE;
                    break;
                case BRANCH_LAST:
                    block = CONNECTOR_LAST;
                    state = BRANCH_NONE;
                    break;
                case BRANCH_ONLY:
                    block = CONNECTOR_ONLY;
                    state = BRANCH_NONE;
                    break;
                default:
                    break;
            }
        } else if (state != BRANCH_NONE) {
            block = OUTER_VERTICAL;
        }
        std::memcpy(line_ + length, block, LISTING_BLOCK_WIDTH);
        length += LISTING_BLOCK_WIDTH;
    }
    if (blocks < LISTING_MAX_LEVELS)
        append_name_field(length, name, recursive);

    // The driver rejects widths below 1; hold to 1 so a bad value cannot
    // turn the page arithmetic around.
    const std::size_t columns =
        settings_.print_columns < 1 ? 1 : static_cast<std::size_t>(settings_.print_columns);
    std::size_t written = 0;
    bool complete = false;
    for (int page = 0; page < LISTING_MAX_PAGES; ++page) {
        Page& target = pages_[static_cast<std::size_t>(page)];
        if (target.file == nullptr) {
            if (complete)
                break;
            if (!open_page(page)) {
                settings_.calling_structure = 0;
                return;
            }
        }
        if (!complete) {
            const std::size_t rest = length - written;
            const std::size_t piece = rest > columns ? columns : rest;
            append_to_page(target, std::string_view(line_ + written, piece));
            written += piece;
            complete = written == length;
        }
        append_to_page(target, "\n");
    }
    ++line_count_;
}

void Listing::close() {
    for (int number = 0; number < LISTING_MAX_PAGES; ++number) {
        Page& page = pages_[static_cast<std::size_t>(number)];
        if (page.file == nullptr)
            continue;
        flush_page(page);
        const bool written = page.file->close();
        page.file.reset();
        if (!written)
            diag_.report(MSG_CANNOT_WRITE, Position{}, page_name(number).c_str());
    }
}

}  // namespace zs
