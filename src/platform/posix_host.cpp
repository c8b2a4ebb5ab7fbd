// The POSIX host (see posix_host.h).
#include "platform/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/cp437.h"
#include "platform/text_mode.h"
#include "platform/wildcard.h"

namespace zs {

namespace {

// Console buffers are written out once they hold this much.
constexpr std::size_t CONSOLE_BUFFER_LIMIT = 16384;
// Output files are written to disk in pieces of this size.
constexpr std::size_t FILE_BUFFER_LIMIT = 65536;

// Writes all bytes, retrying after signals and short writes.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads a whole open file straight into `bytes`, sized from the file's
// size (and grown should the file have grown); false on a read error.
bool read_all(int fd, std::string& bytes, std::size_t size_hint) {
    std::size_t used = 0;
    bytes.resize(size_hint + 1);  // one over, so the end is seen without growing
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            bytes.resize(used);
            return true;
        }
        used += static_cast<std::size_t>(n);
    }
}

const char* env_or_null(const char* name) {
    return std::getenv(name);
}

class PosixOutputFile : public OutputFile {
  public:
    PosixOutputFile(PosixHost& owner, std::string resolved, int fd)
        : owner_(owner), resolved_(std::move(resolved)), fd_(fd) {}
    ~PosixOutputFile() override {
        if (fd_ >= 0)
            close();
    }
    bool write(std::string_view bytes) override {
        if (fd_ < 0 || failed_)
            return false;
        buffer_ += bytes;
        if (buffer_.size() >= FILE_BUFFER_LIMIT)
            drain();
        return !failed_;
    }
    bool close() override {
        if (fd_ < 0)
            return false;
        drain();
        bool ok = !failed_ && ::close(fd_) == 0;
        fd_ = -1;
        owner_.forget(resolved_);
        return ok;
    }

  private:
    void drain() {
        if (!failed_ && !write_all(fd_, buffer_.data(), buffer_.size()))
            failed_ = true;
        buffer_.clear();
    }

    PosixHost& owner_;
    std::string resolved_;
    int fd_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace

PosixHost::PosixHost(std::string root)
    : root_(std::move(root)),
      resolver_(
          '/',
          [this](const std::string& path) {
              struct stat st;
              return ::stat(on_disk(path).c_str(), &st) == 0;
          },
          [this](const std::string& dir) -> std::optional<std::vector<std::string>> {
              DIR* d = ::opendir(on_disk(dir).c_str());
              if (d == nullptr)
                  return std::nullopt;
              std::vector<std::string> names;
              while (dirent* e = ::readdir(d)) {
                  std::string name = e->d_name;
                  if (name != "." && name != "..")
                      names.push_back(std::move(name));
              }
              ::closedir(d);
              return names;
          }) {}

PosixHost::~PosixHost() {
    flush();
}

std::string PosixHost::on_disk(const std::string& resolved) const {
    if (!resolved.empty() && resolved[0] == '/')
        return resolved;
    if (root_.empty())
        return resolved.empty() ? "." : resolved;
    return resolved.empty() ? root_ : root_ + "/" + resolved;
}

void PosixHost::forget(const std::string& resolved) {
    texts_.erase(resolved);
    texts_by_name_.clear();
    resolver_.invalidate(resolver_.parent_of(resolved));
}

void PosixHost::flush_stream(Stream& s) {
    if (!s.buffer.empty()) {
        write_all(s.fd, s.buffer.data(), s.buffer.size());
        s.buffer.clear();
    }
}

void PosixHost::flush() {
    flush_stream(out_);
    flush_stream(err_);
}

// Whether a stream shows code page 437 as UTF-8 is decided on its first
// write, when the environment is final. A terminal gets its lines at once.
void PosixHost::write_stream(Stream& s, Stream& other, std::string_view bytes) {
    flush_stream(other);
    if (s.utf8 < 0)
        s.utf8 =
            ::isatty(s.fd) && plat_locale_is_utf8(env_or_null("LC_ALL"), env_or_null("LC_CTYPE"),
                                                  env_or_null("LANG"));
    if (s.utf8)
        s.buffer += plat_cp437_to_utf8(bytes);
    else
        s.buffer += bytes;
    if (s.buffer.size() >= CONSOLE_BUFFER_LIMIT ||
        (s.utf8 && bytes.find('\n') != std::string_view::npos))
        flush_stream(s);
}

void PosixHost::write_out(std::string_view bytes) {
    write_stream(out_, err_, bytes);
}

void PosixHost::write_err(std::string_view bytes) {
    write_stream(err_, out_, bytes);
}

std::optional<std::string> PosixHost::get_env(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr)
        return std::nullopt;
    return std::string(v);
}

// The first open of a path reads and decodes the file; later opens share the
// cached text, found by the path's exact spelling or, for a path spelt
// otherwise than on disk, by the path as given, without asking the disk.
// The exact spelling is tried by opening it, which tests its existence as
// resolving would have with a stat of its own; only when that fails is the
// path resolved. A directory cannot be opened as a file, as on DOS. A read
// error gives a file whose first read fails, so the caller reports it as a
// read error rather than as a missing file.
std::unique_ptr<InputFile> PosixHost::open_read(std::string_view path) {
    const std::optional<std::string> exact = resolver_.exact_path(path);
    if (!exact)
        return nullptr;
    auto opened = [](std::shared_ptr<const std::string> text, const std::string& resolved) {
        auto file = std::make_unique<TextInputFile>(std::move(text));
        file->set_host_path(resolved);
        return file;
    };
    auto cached = texts_.find(*exact);
    if (cached != texts_.end())
        return opened(cached->second, *exact);
    std::string name(path);
    auto known = texts_by_name_.find(name);
    if (known != texts_by_name_.end())
        return opened(known->second.second, known->second.first);
    std::string resolved = *exact;
    int fd = ::open(on_disk(resolved).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::optional<std::string> found = resolver_.resolve(path);
        if (!found)
            return nullptr;
        resolved = std::move(*found);
        cached = texts_.find(resolved);
        if (cached != texts_.end()) {
            texts_by_name_[name] = {resolved, cached->second};
            return opened(cached->second, resolved);
        }
        fd = ::open(on_disk(resolved).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::string bytes;
    bool ok = read_all(fd, bytes, static_cast<std::size_t>(st.st_size));
    ::close(fd);
    if (!ok) {
        auto file = std::make_unique<TextInputFile>(std::make_shared<const std::string>(), true);
        file->set_host_path(resolved);
        return file;
    }
    plat_text_decode_in_place(bytes);
    auto text = std::make_shared<const std::string>(std::move(bytes));
    texts_[resolved] = text;
    if (resolved != *exact)
        texts_by_name_[name] = {resolved, text};
    return opened(text, resolved);
}

std::unique_ptr<OutputFile> PosixHost::open_write(std::string_view path) {
    std::string variant;
    auto resolved = resolver_.resolve_for_create(path, &variant);
    if (!resolved)
        return nullptr;
    if (!variant.empty()) {
        // On DOS the name in another case is this very file: replace it, so
        // that a run leaves one file, under the name the program formed.
        struct stat st;
        if (::stat(on_disk(variant).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return nullptr;
        ::unlink(on_disk(variant).c_str());
        forget(variant);
    }
    forget(*resolved);
    int fd = ::open(on_disk(*resolved).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    return std::make_unique<PosixOutputFile>(*this, *resolved, fd);
}

bool PosixHost::file_exists(std::string_view path) {
    auto resolved = resolver_.resolve(path);
    if (!resolved)
        return false;
    if (texts_.count(*resolved))
        return true;
    int fd = ::open(on_disk(*resolved).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return file;
}

bool PosixHost::delete_file(std::string_view path) {
    auto resolved = resolver_.resolve(path);
    if (!resolved)
        return false;
    bool ok = ::unlink(on_disk(*resolved).c_str()) == 0;
    forget(*resolved);
    return ok;
}

// Lists the directory afresh (a search wants attributes, which the lookup
// cache does not hold). Equal upper-case names keep the host's name order.
std::vector<DirEntry> PosixHost::find_files(std::string_view pattern) {
    std::string_view dir_text, name_pattern;
    plat_dos_split_name(pattern, dir_text, name_pattern);
    std::vector<DirEntry> found;
    auto dir = resolver_.resolve_directory(dir_text);
    if (!dir)
        return found;
    std::string where = on_disk(*dir);
    DIR* d = ::opendir(where.c_str());
    if (d == nullptr)
        return found;
    std::vector<std::pair<std::string, std::uint8_t>> matches;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || !plat_wild_match(name_pattern, name))
            continue;
        std::uint8_t attributes = 0;
        struct stat st;
        if (::stat((where + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            attributes |= ATTR_DIRECTORY;
        if (name[0] == '.')
            attributes |= ATTR_HIDDEN;
        matches.emplace_back(std::move(name), attributes);
    }
    ::closedir(d);
    std::sort(matches.begin(), matches.end());
    for (auto& [name, attributes] : matches)
        found.push_back({plat_upper(name), attributes});
    std::stable_sort(found.begin(), found.end(),
                     [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
}

DateTime PosixHost::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min};
}

// The root when it is absolute, else the process's working folder with the
// root below it.
std::string PosixHost::current_folder() {
    if (!root_.empty() && root_[0] == '/')
        return root_;
    std::string folder(4096, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr)
        return {};
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    if (!root_.empty())
        folder += (folder == "/" ? "" : "/") + root_;
    return folder;
}

void* PosixHost::allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

void PosixHost::release(void* block) {
    std::free(block);
}

}  // namespace zs
