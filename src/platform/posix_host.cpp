// The POSIX host (see posix_host.h).
#include "platform/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/cp437.h"
#include "platform/native_io.h"
#include "platform/text_mode.h"
#include "platform/wildcard.h"

namespace zs {

namespace {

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
        // The size the file's status gave, read with room to spare: the
        // end, seen without one more read.
        if (used == size_hint && used < bytes.size()) {
            bytes.resize(used);
            return true;
        }
    }
}

const char* env_or_null(const char* name) {
    return std::getenv(name);
}

std::string identity_of(const struct stat& st) {
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// Opens a file only if it is a regular file, without waiting (a pipe with
// no writer would block a plain open), and gives its status; -1 otherwise.
int open_regular(const std::string& path, struct stat& st) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True if the file at `path` may be replaced or removed by this process: a
// regular file it may write (as opening it for writing would need).
bool may_replace(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The folder part of an on-disk path, with its '/' ("" for none).
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A file being written under a temporary name, renamed over its target
// when closed; dropped when destroyed unclosed.
class PosixOutputFile : public StagedOutputFile {
  public:
    struct Place {
        std::string resolved;        // the host path it is known by
        std::string variant;         // the other-case file it replaces, or empty
        std::string target;          // on disk: where it is renamed to
        std::string temporary;       // on disk: where it is written
        std::optional<mode_t> mode;  // the permission bits of the file replaced
    };
    PosixOutputFile(PosixHost& owner, Place place, int fd)
        : owner_(owner), place_(std::move(place)), fd_(fd) {}
    ~PosixOutputFile() override {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(place_.temporary.c_str());
        }
    }

  private:
    bool raw_write(std::string_view bytes) override {
        return write_all(fd_, bytes.data(), bytes.size());
    }
    bool commit(bool written) override {
        // The bits of the file replaced; a file of another owner may refuse
        // them, which leaves the bits a new file gets.
        if (written && place_.mode)
            (void)::fchmod(fd_, *place_.mode);
        bool ok = written;
        if (::close(fd_) != 0)
            ok = false;
        fd_ = -1;
        if (ok && ::rename(place_.temporary.c_str(), place_.target.c_str()) != 0)
            ok = false;
        if (!ok) {
            ::unlink(place_.temporary.c_str());
            return false;
        }
        if (!place_.variant.empty()) {
            ::unlink(owner_.on_disk(place_.variant).c_str());
            owner_.forget(place_.variant);
        }
        owner_.forget(place_.resolved);
        return true;
    }

    PosixHost& owner_;
    Place place_;
    int fd_;
};

// A file appended to: each write goes straight to the file.
class PosixAppendFile : public DirectOutputFile {
  public:
    explicit PosixAppendFile(int fd) : fd_(fd) {}
    ~PosixAppendFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

  private:
    bool raw_write(std::string_view bytes) override {
        return write_all(fd_, bytes.data(), bytes.size());
    }
    bool raw_close() override {
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

    int fd_;
};

// A standard descriptor closed at start is held by /dev/null (see
// posix_host.h); opening takes the lowest free number, which is the one
// closed, as the lower ones are open by then.
void hold_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int got = ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        if (got >= 0 && got != fd) {
            ::dup2(got, fd);
            ::close(got);
        }
    }
}

}  // namespace

PosixHost::PosixHost(std::string root)
    : root_(std::move(root)),
      console_([this](ConsoleStream stream, std::string_view bytes) {
          return write_all(stream_of(stream).fd, bytes.data(), bytes.size());
      }),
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
          }) {
    hold_standard_descriptors();
    std::signal(SIGXFSZ, SIG_IGN);
}

PosixHost::~PosixHost() {
    console_.flush();
}

std::string PosixHost::on_disk(const std::string& resolved) const {
    if (!resolved.empty() && resolved[0] == '/')
        return resolved;
    if (root_.empty())
        return resolved.empty() ? "." : resolved;
    return resolved.empty() ? root_ : root_ + "/" + resolved;
}

void PosixHost::forget(const std::string& resolved) {
    texts_.drop(resolved);
    identities_.erase(resolved);
    resolved_by_name_.clear();
    resolver_.refresh(resolved);
}

bool PosixHost::flush_console() {
    console_.flush();
    return !console_.failed(ConsoleStream::Out);
}

bool PosixHost::is_terminal(ConsoleStream stream) {
    Stream& s = stream_of(stream);
    if (s.terminal < 0)
        s.terminal = ::isatty(s.fd) ? 1 : 0;
    return s.terminal != 0;
}

// Whether a stream shows code page 437 as UTF-8 is decided on its first
// write, when the environment is final. A terminal gets its lines at once.
void PosixHost::write_stream(ConsoleStream stream, std::string_view bytes) {
    Stream& s = stream_of(stream);
    if (s.utf8 < 0)
        s.utf8 = is_terminal(stream) &&
                 plat_locale_is_utf8(env_or_null("LC_ALL"), env_or_null("LC_CTYPE"),
                                     env_or_null("LANG"));
    if (s.utf8)
        console_.write(stream, plat_cp437_to_utf8(bytes), true);
    else
        console_.write(stream, bytes, false);
}

void PosixHost::write_out(std::string_view bytes) {
    write_stream(ConsoleStream::Out, bytes);
}

void PosixHost::write_err(std::string_view bytes) {
    write_stream(ConsoleStream::Err, bytes);
}

std::optional<std::string> PosixHost::get_env(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr)
        return std::nullopt;
    return std::string(v);
}

// An open of a path whose text is cached shares it, found by the path's
// exact spelling or, for a path spelt otherwise than on disk, by the path as
// given, without asking the disk; any other open reads and decodes the file.
// The exact spelling is tried by opening it, which tests its existence as
// resolving would have with a stat of its own; only when that fails is the
// path resolved, by the walk alone. Only a regular file opens: a directory cannot be opened
// as a file, as on DOS, and a device or a pipe is no text file (a pipe
// could keep the open waiting, a device feed it without end). A read error
// gives a file whose first read fails, so the caller reports it as a read
// error rather than as a missing file.
std::unique_ptr<InputFile> PosixHost::open_read(std::string_view path) {
    const std::optional<std::string> exact = resolver_.exact_path(path);
    if (!exact)
        return nullptr;
    auto opened = [](std::shared_ptr<const std::string> text, const std::string& resolved) {
        auto file = std::make_unique<TextInputFile>(std::move(text));
        file->set_host_path(resolved);
        return file;
    };
    if (auto text = texts_.find(*exact))
        return opened(std::move(text), *exact);
    std::string name(path);
    std::string resolved = *exact;
    struct stat st;
    int fd = -1;
    auto known = resolved_by_name_.find(name);
    if (known != resolved_by_name_.end()) {
        resolved = known->second;
        if (auto text = texts_.find(resolved))
            return opened(std::move(text), resolved);
    } else {
        fd = open_regular(on_disk(resolved), st);
        if (fd < 0) {
            std::optional<std::string> found = resolver_.resolve_inexact(path);
            if (!found)
                return nullptr;
            resolved = std::move(*found);
            resolved_by_name_[name] = resolved;
            if (auto text = texts_.find(resolved))
                return opened(std::move(text), resolved);
        }
    }
    if (fd < 0) {
        fd = open_regular(on_disk(resolved), st);
        if (fd < 0)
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
    texts_.keep(resolved, text);
    identities_[resolved] = identity_of(st);
    return opened(std::move(text), resolved);
}

// The file replaced is the one of the exact name, else the one of the name
// in another case; it must be a regular file this process may write, as
// opening it for writing would need. A symbolic link is written through:
// the temporary goes beside the file it leads to and is renamed over that.
std::unique_ptr<OutputFile> PosixHost::open_write(std::string_view path) {
    PosixOutputFile::Place place;
    auto resolved = resolver_.resolve_for_create(path, &place.variant);
    if (!resolved)
        return nullptr;
    place.resolved = *resolved;
    place.target = on_disk(*resolved);
    const std::string replaced = place.variant.empty() ? place.target : on_disk(place.variant);
    struct stat st;
    if (::lstat(replaced.c_str(), &st) == 0) {
        if (!may_replace(replaced, st))
            return nullptr;
        place.mode = st.st_mode & 0777;
    }
    if (place.variant.empty() && ::lstat(place.target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(place.target.c_str(), nullptr);
        if (real == nullptr)
            return nullptr;
        place.target = real;
        std::free(real);
    }
    const std::string folder = folder_of(place.target);
    const std::string name = place.target.substr(folder.size());
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        place.temporary = folder + "." + name + ".zs-" + std::to_string(::getpid()) + "-" +
                          std::to_string(++temporaries_);
        fd = ::open(place.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return nullptr;
    }
    if (fd < 0)
        return nullptr;
    return std::make_unique<PosixOutputFile>(*this, std::move(place), fd);
}

bool PosixHost::file_exists(std::string_view path) {
    auto resolved = resolver_.resolve(path);
    if (!resolved)
        return false;
    if (texts_.contains(*resolved))
        return true;
    struct stat st;
    int fd = open_regular(on_disk(*resolved), st);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool PosixHost::delete_file(std::string_view path) {
    auto resolved = resolver_.resolve(path);
    if (!resolved)
        return false;
    const std::string disk = on_disk(*resolved);
    struct stat st;
    bool ok = may_replace(disk, st) && ::unlink(disk.c_str()) == 0;
    forget(*resolved);
    return ok;
}

std::vector<std::string> PosixHost::write_targets(std::string_view path) {
    std::string variant;
    auto resolved = resolver_.resolve_for_create(path, &variant);
    if (!resolved)
        return {};
    if (!variant.empty())
        return {variant};
    struct stat st;
    if (::stat(on_disk(*resolved).c_str(), &st) == 0)
        return {*resolved};
    return {};
}

// Device and inode: the same for every link and spelling of a path. A file
// read is known from its open, so the check of a run's reports against
// thousands of sources costs no further system call.
std::string PosixHost::file_identity(std::string_view host_path) {
    const std::string path(host_path);
    if (auto known = identities_.find(path); known != identities_.end())
        return known->second;
    struct stat st;
    if (::stat(on_disk(path).c_str(), &st) != 0)
        return std::string();
    return identity_of(st);
}

// Lists the directory afresh (a search wants attributes, which the lookup
// cache does not hold).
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
        found.push_back({std::move(name), attributes});
    }
    ::closedir(d);
    return plat_dir_order(std::move(found));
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

std::size_t PosixHost::read_in(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(0, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            return 0;
    }
}

void PosixHost::use_console_for_protocol() {
    std::signal(SIGPIPE, SIG_IGN);
    out_.utf8 = 0;
}

// Any file that opens for writing may be a log (a terminal or a pipe
// too), but opening never waits: a FIFO without a reader is refused.
std::unique_ptr<OutputFile> PosixHost::open_append(std::string_view path) {
    std::string variant;
    auto resolved = resolver_.resolve_for_create(path, &variant);
    if (!resolved)
        return nullptr;
    if (!variant.empty())
        resolved = variant;  // the same file on DOS
    const std::string disk = on_disk(*resolved);
    const int fd =
        ::open(disk.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    forget(*resolved);
    return std::make_unique<PosixAppendFile>(fd);
}

std::unique_ptr<Host> PosixHost::open_folder(std::string_view folder) {
    return std::make_unique<PosixHost>(std::string(folder));
}

void* PosixHost::allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

void PosixHost::release(void* block) {
    std::free(block);
}

}  // namespace zs
