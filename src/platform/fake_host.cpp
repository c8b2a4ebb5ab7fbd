// The in-memory test host (see fake_host.h). Paths are resolved by the same
// `DosResolver` as on disk, over a map of nodes keyed by exact path, so the
// lookup rules cannot differ between the two hosts.
#include "platform/fake_host.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/text_mode.h"
#include "platform/wildcard.h"

namespace zs {

namespace {

// The exact key of a path as a test names it: separators unified, drive
// dropped, empty components gone.
std::string exact_key(std::string_view path) {
    DosPath p = plat_dos_split(path);
    std::string key = p.absolute ? "\\" : "";
    for (std::size_t i = 0; i < p.parts.size(); ++i) {
        if (i > 0)
            key += '\\';
        key += p.parts[i];
    }
    return key;
}

// The key as a host path: '/' separators, as the real host gives them.
std::string host_path_of(const std::string& key) {
    std::string path = key;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

}  // namespace

// Buffers the text and puts it in place when closed: under its exact key,
// replacing the file of another case it was opened over.
class FakeOutputFile : public OutputFile {
  public:
    FakeOutputFile(FakeHost& owner, std::string key, std::string variant, bool fail_write,
                   bool fail_close)
        : owner_(owner),
          key_(std::move(key)),
          variant_(std::move(variant)),
          fail_write_(fail_write),
          fail_close_(fail_close) {}
    bool write(std::string_view bytes) override {
        if (fail_write_ || closed_)
            return false;
        bytes_ += bytes;
        return true;
    }
    bool close() override {
        if (closed_)
            return false;
        closed_ = true;
        if (fail_close_ || fail_write_)
            return false;
        if (!variant_.empty())
            owner_.nodes_.erase(variant_);
        FakeHost::Node& node = owner_.nodes_[key_];
        node.directory = false;
        node.bytes = std::move(bytes_);
        owner_.resolver_->refresh(key_);
        if (!variant_.empty())
            owner_.resolver_->refresh(variant_);
        return true;
    }

  private:
    FakeHost& owner_;
    std::string key_;
    std::string variant_;
    std::string bytes_;
    bool fail_write_;
    bool fail_close_;
    bool closed_ = false;
};

// Appends to the node of its key at each write.
class FakeAppendFile : public OutputFile {
  public:
    FakeAppendFile(FakeHost& owner, std::string key) : owner_(owner), key_(std::move(key)) {}
    bool write(std::string_view bytes) override {
        if (closed_)
            return false;
        owner_.nodes_[key_].bytes += bytes;
        return true;
    }
    bool close() override {
        const bool ok = !closed_;
        closed_ = true;
        return ok;
    }

  private:
    FakeHost& owner_;
    std::string key_;
    bool closed_ = false;
};

namespace {

// The fake seen from another folder: relative paths are put below it.
class FakeFolderView : public Host {
  public:
    FakeFolderView(FakeHost& base, std::string folder)
        : base_(base), folder_(std::move(folder)), prefixed_(folder_ != base.folder) {}

    void write_out(std::string_view bytes) override { base_.write_out(bytes); }
    void write_err(std::string_view bytes) override { base_.write_err(bytes); }
    bool flush_console() override { return base_.flush_console(); }
    bool is_terminal(ConsoleStream stream) override { return base_.is_terminal(stream); }
    std::optional<std::string> get_env(std::string_view name) override {
        return base_.get_env(name);
    }
    std::unique_ptr<InputFile> open_read(std::string_view path) override {
        return base_.open_read(below(path));
    }
    std::unique_ptr<OutputFile> open_write(std::string_view path) override {
        return base_.open_write(below(path));
    }
    bool file_exists(std::string_view path) override { return base_.file_exists(below(path)); }
    bool delete_file(std::string_view path) override { return base_.delete_file(below(path)); }
    std::vector<std::string> write_targets(std::string_view path) override {
        return base_.write_targets(below(path));
    }
    std::string file_identity(std::string_view host_path) override {
        return base_.file_identity(host_path);
    }
    std::vector<DirEntry> find_files(std::string_view pattern) override {
        return base_.find_files(below(pattern));
    }
    DateTime now() override { return base_.now(); }
    std::string current_folder() override { return folder_; }
    void* allocate(std::size_t size) override { return base_.allocate(size); }
    void release(void* block) override { base_.release(block); }

  private:
    std::string below(std::string_view path) const {
        if (!prefixed_ || plat_dos_split(path).absolute)
            return std::string(path);
        return folder_ + "/" + std::string(path.substr(plat_has_drive(path) ? 2 : 0));
    }

    FakeHost& base_;
    std::string folder_;
    bool prefixed_;
};

}  // namespace

FakeHost::FakeHost() {
    resolver_ = std::make_unique<DosResolver>(
        '\\',
        [this](const std::string& path) {
            return path.empty() || path == "\\" || nodes_.count(path);
        },
        [this](const std::string& dir) -> std::optional<std::vector<std::string>> {
            if (!dir.empty() && dir != "\\") {
                auto it = nodes_.find(dir);
                if (it == nodes_.end() || !it->second.directory)
                    return std::nullopt;
            }
            std::string prefix = dir.empty() ? "" : (dir == "\\" ? dir : dir + "\\");
            std::vector<std::string> names;
            for (auto it = nodes_.lower_bound(prefix); it != nodes_.end(); ++it) {
                const std::string& key = it->first;
                if (key.compare(0, prefix.size(), prefix) != 0)
                    break;
                std::string rest = key.substr(prefix.size());
                if (!rest.empty() && rest.find('\\') == std::string::npos &&
                    (prefix.empty() ? key[0] != '\\' : true))
                    names.push_back(rest);
            }
            return names;
        });
}

FakeHost::~FakeHost() = default;

void FakeHost::make_parents(const std::string& key) {
    for (std::size_t at = key.find('\\', 1); at != std::string::npos; at = key.find('\\', at + 1))
        nodes_[key.substr(0, at)].directory = true;
}

void FakeHost::add_file(std::string_view path, std::string_view bytes, std::uint8_t attributes) {
    std::string key = exact_key(path);
    make_parents(key);
    Node& node = nodes_[key];
    node.directory = false;
    node.attributes = attributes;
    node.bytes.assign(bytes);
    resolver_->invalidate_all();
}

void FakeHost::add_directory(std::string_view path) {
    std::string key = exact_key(path);
    if (key.empty() || key == "\\")
        return;
    make_parents(key);
    nodes_[key].directory = true;
    resolver_->invalidate_all();
}

std::optional<std::string> FakeHost::file_bytes(std::string_view path) const {
    auto it = nodes_.find(exact_key(path));
    if (it == nodes_.end() || it->second.directory)
        return std::nullopt;
    return it->second.bytes;
}

std::vector<std::string> FakeHost::file_names() const {
    std::vector<std::string> names;
    for (const auto& [key, node] : nodes_)
        if (!node.directory)
            names.push_back(key);
    return names;
}

void FakeHost::fail_allocation_at(long n) {
    fail_at_ = n > 0 ? allocations_ + n : 0;
}

void FakeHost::write_out(std::string_view bytes) {
    if (fail_out) {
        out_failed_ = true;
        return;
    }
    out += bytes;
    console += bytes;
}

bool FakeHost::flush_console() {
    return !out_failed_;
}

bool FakeHost::is_terminal(ConsoleStream stream) {
    return stream == ConsoleStream::Out ? out_terminal : err_terminal;
}

void FakeHost::write_err(std::string_view bytes) {
    err += bytes;
    console += bytes;
}

std::optional<std::string> FakeHost::get_env(std::string_view name) {
    auto it = env.find(std::string(name));
    if (it == env.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> FakeHost::resolve(std::string_view path) {
    return resolver_->resolve(path);
}

// A failure set names paths as a test writes them; they match a resolved
// key when they resolve to it or name it in any case (a file not yet
// written resolves to nothing).
bool FakeHost::in_set(const std::set<std::string>& set, const std::string& key) {
    for (const std::string& name : set) {
        auto r = resolver_->resolve(name);
        if ((r && *r == key) || plat_name_equal(exact_key(name), key))
            return true;
    }
    return false;
}

std::unique_ptr<InputFile> FakeHost::open_read(std::string_view path) {
    opened.emplace_back(path);
    auto key = resolve(path);
    if (!key)
        return nullptr;
    auto it = nodes_.find(*key);
    if (it == nodes_.end() || it->second.directory)
        return nullptr;
    auto file = std::make_unique<TextInputFile>(
        std::make_shared<const std::string>(plat_text_decode(it->second.bytes)),
        in_set(fail_read, *key), in_set(fail_close, *key));
    file->set_host_path(host_path_of(*key));
    return file;
}

// The file replaced (of the exact name, else of another case) must be no
// directory and not read-only; nothing changes until the file is closed.
std::unique_ptr<OutputFile> FakeHost::open_write(std::string_view path) {
    opened.emplace_back(path);
    std::string variant;
    auto key = resolver_->resolve_for_create(path, &variant);
    if (!key)
        return nullptr;
    auto it = nodes_.find(variant.empty() ? *key : variant);
    if (it != nodes_.end() &&
        (it->second.directory || (it->second.attributes & ATTR_READ_ONLY) != 0))
        return nullptr;
    // A failure set names the file in any case: the one replaced, or the new one.
    auto listed = [&](const std::set<std::string>& set) {
        return in_set(set, *key) || (!variant.empty() && in_set(set, variant));
    };
    return std::make_unique<FakeOutputFile>(*this, *key, variant, listed(fail_write),
                                            listed(fail_close));
}

bool FakeHost::file_exists(std::string_view path) {
    opened.emplace_back(path);
    auto key = resolve(path);
    if (!key)
        return false;
    auto it = nodes_.find(*key);
    return it != nodes_.end() && !it->second.directory;
}

bool FakeHost::delete_file(std::string_view path) {
    deleted.emplace_back(path);
    auto key = resolve(path);
    if (!key)
        return false;
    auto it = nodes_.find(*key);
    if (it == nodes_.end() || it->second.directory || (it->second.attributes & ATTR_READ_ONLY) != 0)
        return false;
    nodes_.erase(it);
    resolver_->refresh(*key);
    return true;
}

std::vector<std::string> FakeHost::write_targets(std::string_view path) {
    std::string variant;
    auto key = resolver_->resolve_for_create(path, &variant);
    if (!key)
        return {};
    if (!variant.empty())
        return {host_path_of(variant)};
    if (nodes_.count(*key) != 0)
        return {host_path_of(*key)};
    return {};
}

// The exact key of the node: the fake has no links, so each file has one.
std::string FakeHost::file_identity(std::string_view host_path) {
    std::string key(host_path);
    std::replace(key.begin(), key.end(), '/', '\\');
    auto it = nodes_.find(key);
    if (it == nodes_.end() || it->second.directory)
        return std::string();
    return key;
}

std::vector<DirEntry> FakeHost::find_files(std::string_view pattern) {
    std::string_view dir_text, name_pattern;
    plat_dos_split_name(pattern, dir_text, name_pattern);
    std::vector<DirEntry> found;
    auto dir = resolver_->resolve_directory(dir_text);
    if (!dir)
        return found;
    std::string prefix = dir->empty() ? "" : (*dir == "\\" ? *dir : *dir + "\\");
    if (!dir->empty() && *dir != "\\") {
        auto it = nodes_.find(*dir);
        if (it == nodes_.end() || !it->second.directory)
            return found;
    }
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0)
            break;
        std::string name = key.substr(prefix.size());
        if (name.empty() || name.find('\\') != std::string::npos ||
            (prefix.empty() && key[0] == '\\') || !plat_wild_match(name_pattern, name))
            continue;
        std::uint8_t attributes = it->second.attributes;
        if (it->second.directory)
            attributes |= ATTR_DIRECTORY;
        if (name[0] == '.')
            attributes |= ATTR_HIDDEN;
        found.push_back({std::move(name), attributes});
    }
    return plat_dir_order(std::move(found));
}

DateTime FakeHost::now() {
    return clock;
}

std::size_t FakeHost::read_in(char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, in.size());
    in.copy(buffer, n);
    in.erase(0, n);
    return n;
}

std::unique_ptr<OutputFile> FakeHost::open_append(std::string_view path) {
    opened.emplace_back(path);
    std::string variant;
    auto key = resolver_->resolve_for_create(path, &variant);
    if (!key)
        return nullptr;
    const std::string target = variant.empty() ? *key : variant;
    auto it = nodes_.find(target);
    if (it != nodes_.end() &&
        (it->second.directory || (it->second.attributes & ATTR_READ_ONLY) != 0))
        return nullptr;
    if (it == nodes_.end()) {
        nodes_[target];
        resolver_->refresh(target);
    }
    return std::make_unique<FakeAppendFile>(*this, target);
}

std::unique_ptr<Host> FakeHost::open_folder(std::string_view folder) {
    return std::make_unique<FakeFolderView>(*this, std::string(folder));
}

void* FakeHost::allocate(std::size_t size) {
    ++allocations_;
    if (fail_at_ != 0 && allocations_ == fail_at_) {
        fail_at_ = 0;
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr)
        ++live_blocks_;
    return block;
}

void FakeHost::release(void* block) {
    if (block == nullptr)
        return;
    --live_blocks_;
    std::free(block);
}

}  // namespace zs
