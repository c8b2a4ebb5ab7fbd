// The texts kept for opening again (see text_cache.h).
#include "platform/text_cache.h"

namespace zs {

std::shared_ptr<const std::string> TextCache::find(const std::string& key) {
    auto found = texts_.find(key);
    if (found == texts_.end())
        return nullptr;
    recent_.splice(recent_.begin(), recent_, found->second.place);
    return found->second.text;
}

void TextCache::keep(const std::string& key, std::shared_ptr<const std::string> text) {
    if (text->size() > TEXT_MAX)
        return;
    drop(key);
    recent_.push_front(key);
    bytes_ += text->size();
    texts_.emplace(key, Kept{std::move(text), recent_.begin()});
    while (bytes_ > TOTAL_MAX && !recent_.empty())
        drop(recent_.back());
}

void TextCache::drop(const std::string& key) {
    auto found = texts_.find(key);
    if (found == texts_.end())
        return;
    bytes_ -= found->second.text->size();
    recent_.erase(found->second.place);
    texts_.erase(found);
}

void TextCache::clear() {
    texts_.clear();
    recent_.clear();
    bytes_ = 0;
}

}  // namespace zs
