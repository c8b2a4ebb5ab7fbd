// The editor's texts over the files of a host (see overlay_host.h).
#include "platform/overlay_host.h"

#include "platform/dos_path.h"
#include "platform/text_mode.h"
#include "platform/wildcard.h"

namespace zs {

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

class DroppedFile : public OutputFile {
  public:
    bool write(std::string_view) override { return !closed_; }
    bool close() override {
        const bool ok = !closed_;
        closed_ = true;
        return ok;
    }

  private:
    bool closed_ = false;
};

}  // namespace

OverlayHost::OverlayHost(Host& base) : base_(base), folder_(base.current_folder()) {
    folder_parts_ = parts_of(folder_.empty() ? std::string_view("/") : std::string_view(folder_));
    folder_key_ = joined(folder_parts_);
}

// "." and ".." are taken out as the path reads, so that a run's spelling
// and the editor's meet; a drive prefix is dropped (one tree, as on disk).
std::vector<std::string> OverlayHost::parts_of(std::string_view path) const {
    const DosPath split = plat_dos_split(path);
    std::vector<std::string> parts = split.absolute ? std::vector<std::string>() : folder_parts_;
    for (const std::string& part : split.parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

// The key of a path in the buffers: its absolute path with "." and ".."
// taken out. Most paths a run opens are plain (relative, '/' only, no "."
// or ".." part), and their key is the folder and the path.
std::string OverlayHost::key_of(std::string_view path) const {
    bool plain = !path.empty() && path[0] != '/' && !plat_has_drive(path) && !folder_.empty();
    for (std::size_t start = 0; plain && start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        plain = !part.empty() && part != "." && part != ".." &&
                part.find('\\') == std::string_view::npos;
        start = end + 1;
    }
    if (!plain)
        return joined(parts_of(path));
    return (folder_key_ == "/" ? "" : folder_key_) + "/" + std::string(path);
}

void OverlayHost::put(std::string_view path, std::string bytes) {
    plat_text_decode_in_place(bytes);
    std::vector<std::string> parts = parts_of(path);
    Buffer& buffer = buffers_[joined(parts)];
    buffer.text = std::make_shared<const std::string>(std::move(bytes));
    buffer.parts = std::move(parts);
}

// The exact spelling wins; else the first buffer in name order whose
// components differ only in letter case.
const std::pair<const std::string, OverlayHost::Buffer>* OverlayHost::match(
    const std::vector<std::string>& parts) const {
    auto exact = buffers_.find(joined(parts));
    if (exact != buffers_.end())
        return &*exact;
    for (const auto& entry : buffers_) {
        const std::vector<std::string>& other = entry.second.parts;
        if (other.size() != parts.size())
            continue;
        bool equal = true;
        for (std::size_t i = 0; i < parts.size() && equal; ++i)
            equal = plat_name_equal(parts[i], other[i]);
        if (equal)
            return &entry;
    }
    return nullptr;
}

std::unique_ptr<InputFile> OverlayHost::serve(const std::string& host_path,
                                              std::shared_ptr<const std::string> text) {
    if (read_by_path_.emplace(host_path, text).second)
        read_.push_back({host_path, text});
    auto file = std::make_unique<TextInputFile>(std::move(text));
    file->set_host_path(host_path);
    return file;
}

// A file the disk has keeps its host path whether the editor's text or the
// disk's is served; a file only the editor has gets the host path the disk
// would give it: relative to the folder when named so and inside it.
std::unique_ptr<InputFile> OverlayHost::open_read(std::string_view path) {
    if (std::unique_ptr<InputFile> file = base_.open_read(path)) {
        const std::string host_path = file->host_path();
        auto buffer = buffers_.empty() ? buffers_.end() : buffers_.find(key_of(host_path));
        if (buffer != buffers_.end()) {
            file->close();
            return serve(host_path, buffer->second.text);
        }
        auto known = read_by_path_.find(host_path);
        if (known != read_by_path_.end()) {
            file->close();
            return serve(host_path, known->second);
        }
        std::shared_ptr<const std::string> text = plat_read_whole(*file);
        const bool read = text != nullptr;
        const bool closed = file->close();
        if (read && closed)
            return serve(host_path, std::move(text));
        // Failed as the disk failed: nothing is kept of it.
        auto failed = std::make_unique<TextInputFile>(
            read ? std::move(text) : std::make_shared<const std::string>(), !read, !closed);
        failed->set_host_path(host_path);
        return failed;
    }
    const std::vector<std::string> parts = parts_of(path);
    const auto* found = match(parts);
    if (found == nullptr)
        return nullptr;
    const std::vector<std::string>& own = found->second.parts;
    std::string host_path = found->first;
    if (!plat_dos_split(path).absolute && own.size() > folder_parts_.size() &&
        std::equal(folder_parts_.begin(), folder_parts_.end(), own.begin())) {
        host_path.clear();
        for (std::size_t i = folder_parts_.size(); i < own.size(); ++i)
            host_path += (host_path.empty() ? "" : "/") + own[i];
    }
    return serve(host_path, found->second.text);
}

std::unique_ptr<OutputFile> OverlayHost::open_write(std::string_view path) {
    written_.emplace_back(path);
    return std::make_unique<DroppedFile>();
}

bool OverlayHost::file_exists(std::string_view path) {
    return base_.file_exists(path) || match(parts_of(path)) != nullptr;
}

bool OverlayHost::delete_file(std::string_view path) {
    return file_exists(path);
}

std::vector<std::string> OverlayHost::write_targets(std::string_view path) {
    return base_.write_targets(path);
}

std::string OverlayHost::file_identity(std::string_view host_path) {
    return base_.file_identity(host_path);
}

std::vector<DirEntry> OverlayHost::find_files(std::string_view pattern) {
    std::vector<DirEntry> found = base_.find_files(pattern);
    std::string_view dir_text, name_pattern;
    plat_dos_split_name(pattern, dir_text, name_pattern);
    const std::vector<std::string> dir = parts_of(dir_text);
    bool added = false;
    for (const auto& [path, buffer] : buffers_) {
        const std::vector<std::string>& parts = buffer.parts;
        if (parts.size() != dir.size() + 1 || !plat_wild_match(name_pattern, parts.back()))
            continue;
        bool inside = true;
        for (std::size_t i = 0; i < dir.size() && inside; ++i)
            inside = plat_name_equal(dir[i], parts[i]);
        bool listed = false;
        for (const DirEntry& entry : found)
            listed = listed || plat_name_equal(entry.name, parts.back());
        if (!inside || listed)
            continue;
        found.push_back({parts.back(), parts.back()[0] == '.' ? ATTR_HIDDEN : std::uint8_t{0}});
        added = true;
    }
    return added ? plat_dir_order(std::move(found)) : found;
}

std::optional<std::string> OverlayHost::get_env(std::string_view name) {
    return base_.get_env(name);
}

DateTime OverlayHost::now() {
    return base_.now();
}

void* OverlayHost::allocate(std::size_t size) {
    return base_.allocate(size);
}

void OverlayHost::release(void* block) {
    base_.release(block);
}

}  // namespace zs
