// What an #include of a shared header did, kept so that the next file of a
// run that includes it in the same state need not read it again. Many
// sources of a program begin with the same #include of one header of
// definitions; each source is read by a preprocessor of its own, which
// starts from the macros the options give, so each would read and define
// the same header again.
//
// An include is taken into the cache, and later replayed from it, only
// when reading it cannot have shown anything but its effect on the macros:
//
// - the include stands in the main file (the header is frame 1), no
//   #define or #undef has been read since the options were applied, no
//   conditional level is open and no comment is open, and the file is
//   read by the client's source-line reader (whose blank lines go nowhere);
// - while the header is read it gives no line with text, no message, no
//   unknown directive, no zelscan comment or statement note and no nested
//   #include; at its end no conditional level and no comment are open and
//   no continued line runs on into the including file.
//
// The key: the header's host path, the include's spelling (quotes or
// angle brackets), the header's whole text as the host holds it, and every
// option that shapes reading or the macros at the start (the four reading
// flags, the -D, -U and -I lists). The macros at the include are those the
// options give, since nothing has defined or undefined any; so equal keys
// mean the same reading. A replay leaves the macro table and the set of
// names definitions have named as the reading left them, then closes the
// header as its end would (a failed close is reported where it would be:
// at the header's last line). The text is compared, not assumed: the host
// hands every open of a file it still holds the same text, but one it has
// let go is read from the disk again and may differ, and a header whose
// text differs is read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preproc/macro_table.h"
#include "preproc/preprocessor.h"

namespace zs {

/// One macro as a reading left it.
struct PpCachedMacro {
    std::string name;
    std::int16_t param_count = -1;
    std::string text;
};

/// One header's reading: its key and its effect.
struct PpCachedInclude {
    // The key.
    std::string host_path;
    std::string spelling;
    bool angle_form = false;
    std::shared_ptr<const std::string> text;
    bool compact = false;
    bool warn_duplicate = false;
    bool pass_unknown = false;
    bool c_quotes = false;
    std::uint32_t options_id = 0;  ///< the options applied (PpIncludeCache::options_id)
    // The effect.
    std::int32_t lines = 0;             ///< physical lines the header counted
    std::vector<PpCachedMacro> macros;  ///< the whole table after it
    /// The definitions of `macros`, in order, lent to each replay's table.
    std::vector<MacroDefinition> definitions;
    std::vector<std::string> named;  ///< the names definitions had named
};

/// The headers of one run (held by the run's program, handed to each
/// preprocessor through `PpOptions::include_cache`), and the record of the
/// last preprocessor closed, which the next one opened takes over.
class PpIncludeCache {
  public:
    PpIncludeCache() = default;
    ~PpIncludeCache();
    PpIncludeCache(const PpIncludeCache&) = delete;
    PpIncludeCache& operator=(const PpIncludeCache&) = delete;

    /// The record of a preprocessor closed earlier in the run, made again
    /// as a new one starts (its emptied macro tables kept), for `host`; or
    /// null.
    Preprocessor* take_spare(Host& host);
    bool has_room_for_spare() const { return spare_ == nullptr; }
    /// Keeps an emptied record (see `take_spare`).
    void keep_spare(Preprocessor* pp) { spare_ = pp; }

    /// A number for the options: the same for equal options, another for
    /// any others (the lists are compared, not assumed).
    std::uint32_t options_id(const PpOptions& options);
    /// The entry whose key is that of `key` (its effect not looked at), or
    /// null.
    std::shared_ptr<const PpCachedInclude> find(const PpCachedInclude& key) const;
    /// Keeps `entry`, replacing the one of the same header and spelling.
    void keep(std::unique_ptr<PpCachedInclude> entry);
    std::size_t size() const { return entries_.size(); }
    /// Includes replayed so far.
    std::size_t hits() const { return hits_; }
    void count_hit() { ++hits_; }

  private:
    struct KnownOptions {
        bool compact, warn_duplicate, pass_unknown, c_quotes;
        std::vector<std::string> defines, undefines, include_paths;
    };
    std::vector<KnownOptions> options_;  ///< index + 1 = the number
    std::vector<std::shared_ptr<const PpCachedInclude>> entries_;
    std::size_t hits_ = 0;
    Preprocessor* spare_ = nullptr;
};

/// A header being taken in (owned by its preprocessor).
struct PpIncludeCapture {
    std::unique_ptr<PpCachedInclude> entry;  ///< the key so far
    bool spoiled = false;
};

/// At an #include just opened (its frame pushed, `file_opened` told):
/// replays the header from the cache when it may, closing and popping it,
/// and returns true; else, where the header may be kept, starts taking it
/// in, and returns false.
bool pp_include_from_cache(Preprocessor* pp, const char* spelling, bool angle_form);

/// Something observable happened while a header is taken in: it is not kept.
inline void pp_capture_spoil(const Preprocessor* pp) {
    if (pp->capture != nullptr)
        pp->capture->spoiled = true;
}

/// The header being taken in has ended (before its frame is popped);
/// `continued` when a continued line runs on into the including file.
void pp_capture_end(Preprocessor* pp, bool continued);

/// Drops a header being taken in (closing the preprocessor).
void pp_capture_drop(Preprocessor* pp);

}  // namespace zs
