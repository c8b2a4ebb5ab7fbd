// The decoded texts a native host keeps for opening a file again: the texts
// of small files opened last (a header that every source includes), up to a
// megabyte, so that such a text costs no second disk read while the sources
// themselves, each read once, do not stay. A text opened longest ago goes
// first once the room is used up.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace zs {

class TextCache {
  public:
    /// No text larger than this is kept, and no more than `TOTAL_MAX` in all.
    static constexpr std::size_t TEXT_MAX = 64 * 1024;
    static constexpr std::size_t TOTAL_MAX = 1024 * 1024;

    /// The text kept under `key`, now the one opened last; null if none is.
    std::shared_ptr<const std::string> find(const std::string& key);
    /// True if a text is kept under `key` (without making it the last).
    bool contains(const std::string& key) const { return texts_.count(key) != 0; }
    /// Keeps `text` under `key` when it is small enough, replacing any text
    /// kept there, and drops the texts opened longest ago beyond the room.
    void keep(const std::string& key, std::shared_ptr<const std::string> text);
    /// Drops the text under `key`, if any.
    void drop(const std::string& key);
    void clear();

  private:
    struct Kept {
        std::shared_ptr<const std::string> text;
        std::list<std::string>::iterator place;
    };
    std::unordered_map<std::string, Kept> texts_;
    std::list<std::string> recent_;  // the key opened last first
    std::size_t bytes_ = 0;
};

}  // namespace zs
