// The header cache: keys compared field by field, the effect taken from
// the macro table when the header ends, and given back to a later reading
// by emptying its table (which holds only what the options defined) and
// filling it as the header left it.
#include "preproc/include_cache.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/hash_table.h"
#include "preproc/macro_table.h"

namespace zs {

namespace {

// Larger headers are read each time: the cache holds texts and tables of
// shared definition headers, not whole programs.
constexpr std::size_t CACHED_HEADER_MAX = 64 * 1024;
constexpr std::size_t CACHED_HEADERS_MAX = 64;

bool same_list(std::span<const std::string> a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool same_text(const std::shared_ptr<const std::string>& a,
               const std::shared_ptr<const std::string>& b) {
    return a == b || (a != nullptr && b != nullptr && *a == *b);
}

bool same_key(const PpCachedInclude& a, const PpCachedInclude& b) {
    return a.options_id == b.options_id && a.angle_form == b.angle_form && a.compact == b.compact &&
           a.warn_duplicate == b.warn_duplicate && a.pass_unknown == b.pass_unknown &&
           a.c_quotes == b.c_quotes && a.host_path == b.host_path && a.spelling == b.spelling &&
           same_text(a.text, b.text);
}

struct MacroSnapshot {
    std::vector<PpCachedMacro>* out;
    bool complete;
};

int snapshot_macro(void* data, void* context) {
    auto* m = static_cast<Macro*>(data);
    auto* snapshot = static_cast<MacroSnapshot*>(context);
    if (m->definition == nullptr) {
        snapshot->complete = false;  // half built: not a state to give back
        return 1;
    }
    snapshot->out->push_back({m->name, m->definition->param_count, m->definition->text});
    return 0;
}

int snapshot_name(void* data, void* context) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(static_cast<const char*>(data));
    return 0;
}

int remove_macro(void* data, void* pp) {
    pp_remove_macro(static_cast<Preprocessor*>(pp), static_cast<Macro*>(data));
    return 0;
}

// The macro table and the named names as `entry` holds them; a failure
// is the preprocessor's message of no memory (at the header's last line,
// where the reading it stands for would have met it at the latest).
void give_back(Preprocessor* pp, const PpCachedInclude& entry) {
    txt_hash_for_each(*pp->macros, remove_macro, pp);
    for (std::size_t i = 0; i < entry.macros.size(); ++i) {
        void* data = nullptr;
        if (txt_hash_insert(*pp->macros, entry.macros[i].name, &data) != 0) {
            pp_report(pp, PP_MSG_NO_MEMORY);
            return;
        }
        auto* macro = static_cast<Macro*>(data);
        macro->harmless_pass = 0;
        // Never written through: expansion and the circularity test only
        // read a definition.
        macro->definition = const_cast<MacroDefinition*>(&entry.definitions[i]);
    }
    for (const std::string& name : entry.named)
        if (pp_note_named_name(pp, name) != PP_OK) {
            pp_report(pp, PP_MSG_NO_MEMORY);
            return;
        }
}

}  // namespace

PpIncludeCache::~PpIncludeCache() {
    if (spare_ == nullptr)
        return;
    pp_release_macros(spare_);
    Host& host = *spare_->host;
    spare_->~Preprocessor();
    host.release(spare_);
}

Preprocessor* PpIncludeCache::take_spare(Host& host) {
    if (spare_ == nullptr || spare_->host != &host)
        return nullptr;
    Preprocessor* pp = spare_;
    spare_ = nullptr;
    return pp;
}

std::uint32_t PpIncludeCache::options_id(const PpOptions& options) {
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const KnownOptions& k = options_[i];
        if (k.compact == options.compact && k.warn_duplicate == options.warn_duplicate &&
            k.pass_unknown == options.pass_unknown && k.c_quotes == options.c_quotes &&
            same_list(options.defines, k.defines) && same_list(options.undefines, k.undefines) &&
            same_list(options.include_paths, k.include_paths))
            return static_cast<std::uint32_t>(i + 1);
    }
    options_.push_back(KnownOptions{
        options.compact, options.warn_duplicate, options.pass_unknown, options.c_quotes,
        std::vector<std::string>(options.defines.begin(), options.defines.end()),
        std::vector<std::string>(options.undefines.begin(), options.undefines.end()),
        std::vector<std::string>(options.include_paths.begin(), options.include_paths.end())});
    return static_cast<std::uint32_t>(options_.size());
}

std::shared_ptr<const PpCachedInclude> PpIncludeCache::find(const PpCachedInclude& key) const {
    for (const auto& e : entries_)
        if (same_key(*e, key))
            return e;
    return nullptr;
}

void PpIncludeCache::keep(std::unique_ptr<PpCachedInclude> entry) {
    for (const PpCachedMacro& m : entry->macros)
        entry->definitions.push_back(
            MacroDefinition{m.param_count, true, const_cast<char*>(m.text.c_str())});
    auto same_header = [&](const std::shared_ptr<const PpCachedInclude>& e) {
        return e->host_path == entry->host_path && e->spelling == entry->spelling &&
               e->angle_form == entry->angle_form;
    };
    auto found = std::find_if(entries_.begin(), entries_.end(), same_header);
    if (found != entries_.end()) {
        *found = std::move(entry);
        return;
    }
    if (entries_.size() == CACHED_HEADERS_MAX)
        entries_.erase(entries_.begin());
    entries_.push_back(std::move(entry));
}

// Rule: only an include of the main file, with the macros the options
// gave, no level or comment open, read for the client's source lines.
// Trap: the key's text is the one the host handed this open, so a header
// whose text is not held in memory (or whose read is to fail) is read.
bool pp_include_from_cache(Preprocessor* pp, const char* spelling, bool angle_form) {
    if (pp->include_cache == nullptr || !pp->reading_source || pp->capture != nullptr ||
        pp->current != 1 || !pp->macros_as_opened || pp->if_depth != 0 || pp->in_comment ||
        pp->options_id == 0)
        return false;
    SourceFrame& frame = pp->frames[1];
    std::shared_ptr<const std::string> text = frame.file->shared_text();
    if (text == nullptr || text->size() > CACHED_HEADER_MAX)
        return false;
    PpCachedInclude key;
    key.host_path = frame.host_path;
    key.spelling = spelling;
    key.angle_form = angle_form;
    key.text = std::move(text);
    key.compact = pp->compact;
    key.warn_duplicate = pp->warn_duplicate;
    key.pass_unknown = pp->pass_unknown;
    key.c_quotes = pp->c_quotes;
    key.options_id = pp->options_id;
    if (std::shared_ptr<const PpCachedInclude> entry = pp->include_cache->find(key)) {
        pp->include_cache->count_hit();
        pp->macros_as_opened = false;
        // The header's end, as reading it through would have met it.
        frame.line = entry->lines;
        const bool closed = frame.file->close();
        frame.file.reset();
        if (!closed)
            pp_report(pp, PP_MSG_CANNOT_CLOSE, frame.name);
        give_back(pp, *entry);
        pp->borrowed = std::move(entry);
        --pp->current;
        return true;
    }
    pp->capture = new PpIncludeCapture{std::make_unique<PpCachedInclude>(std::move(key)), false};
    return false;
}

void pp_capture_end(Preprocessor* pp, bool continued) {
    std::unique_ptr<PpIncludeCapture> capture(pp->capture);
    pp->capture = nullptr;
    if (capture->spoiled || continued || pp->if_depth != 0 || pp->in_comment)
        return;
    PpCachedInclude& entry = *capture->entry;
    MacroSnapshot snapshot{&entry.macros, true};
    txt_hash_for_each(*pp->macros, snapshot_macro, &snapshot);
    if (!snapshot.complete)
        return;
    if (pp->named_names != nullptr)
        txt_hash_for_each(*pp->named_names, snapshot_name, &entry.named);
    entry.lines = pp->frames[1].line;
    pp->include_cache->keep(std::move(capture->entry));
}

void pp_capture_drop(Preprocessor* pp) {
    delete pp->capture;
    pp->capture = nullptr;
}

}  // namespace zs
