// The Windows host (see windows_host.h).
#include "platform/windows_host.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/native_io.h"
#include "platform/text_mode.h"
#include "platform/wildcard.h"

namespace zs {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

// A console is given at most this many units a call: older consoles refuse
// a write much larger.
constexpr std::size_t CONSOLE_WRITE_UNITS = 8192;
// A file is read in pieces of at most this size (ReadFile takes a DWORD).
constexpr std::size_t READ_PIECE = std::size_t{1} << 30;
// The attribute bits a directory search reports; the others (archive,
// reparse point and the rest) are not DOS's to show. Read-only is shown for
// files only: on a folder the file system uses it for other ends.
constexpr DWORD REPORTED_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
static_assert(FILE_ATTRIBUTE_READONLY == ATTR_READ_ONLY && FILE_ATTRIBUTE_HIDDEN == ATTR_HIDDEN &&
                  FILE_ATTRIBUTE_SYSTEM == ATTR_SYSTEM &&
                  FILE_ATTRIBUTE_DIRECTORY == ATTR_DIRECTORY,
              "Windows keeps the DOS attribute bits");
// Every sharing mode: the program's opens never lock out another's.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A path that does not start from the host's root: no drive, no leading
// separator.
bool is_relative(std::string_view path) {
    return !plat_has_drive(path) && (path.empty() || !plat_is_separator(path[0]));
}

// UTF-8 into UTF-16. Bytes that are not UTF-8 come from a DOS text and are
// read as code page 437, as DOS showed them.
std::wstring widen(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (n <= 0) {
        const std::u16string units = plat_cp437_to_utf16(bytes);
        return std::wstring(units.begin(), units.end());
    }
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
    return wide;
}

std::string narrow(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes.data(), n, nullptr, nullptr);
    bytes.pop_back();  // the terminator
    return bytes;
}

// A handle closed when it goes out of scope.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

// True if an open handle is a regular file on disk, whose particulars it
// gives: a device (NUL, CON, a port), a pipe or a directory is none.
bool is_regular_file(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// What tells a file from every other: its volume and its index there.
std::string identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
    const unsigned long long index =
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

// Opens an existing regular file for reading, with its particulars; none
// for anything else. Opening a device or a pipe returns at once (only
// reading one could wait), and it is closed unread.
HANDLE open_disk_file(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h != INVALID_HANDLE_VALUE && !is_regular_file(h, info)) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// What a path names, as a write or delete sees it: nothing, a regular file
// (with its particulars), or something that is no file to replace (a
// directory, a device, a path the file system refuses to open).
enum class Found { Nothing, File, Other };

Found examine(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Attributes only: the file is not opened for its data, and a directory
    // does not open without the backup flag.
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::Nothing
                                                                              : Found::Other;
    }
    const bool regular = is_regular_file(h, info);
    CloseHandle(h);
    return regular ? Found::File : Found::Other;
}

// True if the file at `path` may be replaced or removed: a regular file
// without the read-only attribute.
bool may_replace(const std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION info;
    return examine(path, info) == Found::File &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// The entry a path names, as the file system spells it; none if there is
// no such entry. The name must hold no wildcard, or it would be searched.
std::optional<WIN32_FIND_DATAW> find_entry(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE f =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (f == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(f);
    return data;
}

bool has_wildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// Writes all bytes, retrying after short writes.
bool write_all(HANDLE h, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(size < READ_PIECE ? size : READ_PIECE);
        DWORD written = 0;
        if (!WriteFile(h, data, piece, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Writes bytes to a console as the UTF-16 characters of code page 437, in
// pieces a console takes.
bool write_console(HANDLE h, std::string_view bytes) {
    const std::u16string units = plat_cp437_to_utf16(bytes);
    for (std::size_t at = 0; at < units.size();) {
        const std::size_t piece = std::min(units.size() - at, CONSOLE_WRITE_UNITS);
        DWORD written = 0;
        if (!WriteConsoleW(h, units.data() + at, static_cast<DWORD>(piece), &written, nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

// Reads a whole open file straight into `bytes`, sized from the file's size
// (and grown should the file have grown); false on a read error.
bool read_all(HANDLE h, std::string& bytes, const BY_HANDLE_FILE_INFORMATION& info) {
    const std::size_t hint = static_cast<std::size_t>(
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    std::size_t used = 0;
    bytes.resize(hint + 1);  // one over, so the end is seen without growing
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const std::size_t room = bytes.size() - used;
        DWORD n = 0;
        if (!ReadFile(h, bytes.data() + used,
                      static_cast<DWORD>(room < READ_PIECE ? room : READ_PIECE), &n, nullptr))
            return false;
        if (n == 0) {
            bytes.resize(used);
            return true;
        }
        used += n;
    }
}

// A file being written under a temporary name, moved over its target when
// closed; dropped when destroyed unclosed.
class WindowsOutputFile : public StagedOutputFile {
  public:
    struct Place {
        std::wstring target;     // where it is moved to, with the formed name
        std::wstring variant;    // the file of the name in another letter case, or empty
        std::wstring temporary;  // where it is written
    };
    WindowsOutputFile(WindowsHost& owner, Place place, HANDLE h)
        : owner_(owner), place_(std::move(place)), h_(h) {}
    ~WindowsOutputFile() override {
        if (h_ != INVALID_HANDLE_VALUE) {
            CloseHandle(h_);
            DeleteFileW(place_.temporary.c_str());
        }
    }

  private:
    bool raw_write(std::string_view bytes) override {
        return write_all(h_, bytes.data(), bytes.size());
    }
    bool commit(bool written) override {
        bool ok = written;
        if (!CloseHandle(h_))
            ok = false;
        h_ = INVALID_HANDLE_VALUE;
        if (!ok || !put_in_place()) {
            DeleteFileW(place_.temporary.c_str());
            return false;
        }
        owner_.forget_texts();
        return true;
    }
    // A file replaced in place keeps its old spelling on some file systems
    // (Wine's among them), so a file of the name in another letter case is
    // first moved aside, and back should the new file not take its place.
    bool put_in_place() {
        const wchar_t* temporary = place_.temporary.c_str();
        const wchar_t* target = place_.target.c_str();
        if (place_.variant.empty())
            return MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING) != 0;
        const std::wstring aside = place_.temporary + L"-old";
        if (!MoveFileExW(place_.variant.c_str(), aside.c_str(), 0))
            return false;
        if (!MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING)) {
            MoveFileExW(aside.c_str(), place_.variant.c_str(), 0);
            return false;
        }
        DeleteFileW(aside.c_str());
        return true;
    }

    WindowsHost& owner_;
    Place place_;
    HANDLE h_;
};

// True if a standard handle is open: a handle never given, or one closed
// since, is not (the value of a closed one may come back for a new file).
bool is_open(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return false;
    SetLastError(NO_ERROR);
    return GetFileType(h) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// A standard handle that is not open is held by NUL (see windows_host.h);
// the handle stays open for the life of the process.
void hold_standard_handles() {
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (DWORD std_handle : which) {
        if (is_open(GetStdHandle(std_handle)))
            continue;
        const DWORD access = std_handle == STD_ERROR_HANDLE ? GENERIC_WRITE : GENERIC_READ;
        HANDLE nul = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (nul != INVALID_HANDLE_VALUE)
            SetStdHandle(std_handle, nul);
    }
}

HANDLE standard_handle(DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

}  // namespace

WindowsHost::WindowsHost(std::string root)
    : root_(std::move(root)), console_([this](ConsoleStream stream, std::string_view bytes) {
          Stream& s = stream_of(stream);
          if (s.handle == nullptr)
              return false;
          return is_terminal(stream) ? write_console(s.handle, bytes)
                                     : write_all(s.handle, bytes.data(), bytes.size());
      }) {
    hold_standard_handles();
    out_.handle = standard_handle(STD_OUTPUT_HANDLE);
    err_.handle = standard_handle(STD_ERROR_HANDLE);
}

WindowsHost::~WindowsHost() {
    console_.flush();
}

std::wstring WindowsHost::on_disk(std::string_view path) const {
    if (root_.empty() || !is_relative(path))
        return widen(path);
    return widen(root_) + L'\\' + widen(path);
}

// The path with '/' separators, each named component as the file system
// spells it; the drive and a leading separator as given, "." and ".." kept.
// A component that cannot be looked up keeps its spelling. The directories
// of a run's paths are few, so their spellings are kept.
std::string WindowsHost::host_path_of(std::string_view path) {
    std::string r;
    std::size_t i = 0;
    if (plat_has_drive(path)) {
        r.assign(path.substr(0, 2));
        i = 2;
    }
    if (i < path.size() && plat_is_separator(path[i])) {
        r += '/';
        // A UNC path (\\SERVER\SHARE) keeps both of its separators.
        if (i == 0 && path.size() > 1 && plat_is_separator(path[1]))
            r += '/';
        while (i < path.size() && plat_is_separator(path[i]))
            ++i;
    }
    bool after_part = false;
    while (i < path.size()) {
        const std::size_t start = i;
        while (i < path.size() && !plat_is_separator(path[i]))
            ++i;
        const std::string_view part = path.substr(start, i - start);
        const std::string given(path.substr(0, i));
        while (i < path.size() && plat_is_separator(path[i]))
            ++i;
        const bool last = i == path.size();
        if (after_part)
            r += '/';
        after_part = true;
        if (part == "." || part == ".." || has_wildcard(part)) {
            r += part;
            continue;
        }
        if (!last) {
            auto known = spelled_.find(given);
            if (known != spelled_.end()) {
                r += known->second;
                continue;
            }
        }
        auto entry = find_entry(on_disk(given));
        std::string spelling = entry ? narrow(entry->cFileName) : std::string(part);
        r += spelling;
        if (!last)
            spelled_.emplace(given, std::move(spelling));
    }
    return r;
}

void WindowsHost::forget_texts() {
    texts_.clear();
    known_by_name_.clear();
    identities_.clear();
}

bool WindowsHost::flush_console() {
    console_.flush();
    return !console_.failed(ConsoleStream::Out);
}

// Whether a stream is a console is decided once, on its first use.
bool WindowsHost::is_terminal(ConsoleStream stream) {
    Stream& s = stream_of(stream);
    if (s.console < 0) {
        DWORD mode = 0;
        s.console = s.handle != nullptr && GetConsoleMode(s.handle, &mode) ? 1 : 0;
    }
    return s.console != 0;
}

// A console gets its lines at once.
void WindowsHost::write_out(std::string_view bytes) {
    console_.write(ConsoleStream::Out, bytes, is_terminal(ConsoleStream::Out));
}

void WindowsHost::write_err(std::string_view bytes) {
    console_.write(ConsoleStream::Err, bytes, is_terminal(ConsoleStream::Err));
}

std::optional<std::string> WindowsHost::get_env(std::string_view name) {
    const std::wstring wide = widen(name);
    DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (n == 0)
        return std::nullopt;
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(wide.c_str(), value.data(), n);
    value.resize(n);
    return narrow(value.c_str());
}

// A path opened before under the same spelling takes its cached text
// without asking the disk. Otherwise the file is opened, and a text cached
// under its host path (the same file spelt otherwise) is taken; only a file
// whose text is not kept is read, and its identity is kept from its open. A
// read error gives a file whose first read fails, so the caller reports it
// as a read error rather than as a missing file.
std::unique_ptr<InputFile> WindowsHost::open_read(std::string_view path) {
    auto opened = [](std::shared_ptr<const std::string> text, std::string host_path,
                     bool fail_read = false) {
        auto file = std::make_unique<TextInputFile>(std::move(text), fail_read);
        file->set_host_path(std::move(host_path));
        return file;
    };
    std::string name(path);
    auto known = known_by_name_.find(name);
    if (known != known_by_name_.end())
        if (auto text = texts_.find(known->second.key))
            return opened(std::move(text), known->second.host_path);
    BY_HANDLE_FILE_INFORMATION info;
    Handle h(open_disk_file(on_disk(path), info));
    if (!h.valid())
        return nullptr;
    // A path opened before keeps its host spelling: only its text is gone.
    std::string host_path =
        known != known_by_name_.end() ? known->second.host_path : host_path_of(path);
    std::string key = plat_upper(host_path);
    auto text = texts_.find(key);
    if (!text) {
        std::string bytes;
        if (!read_all(h.get(), bytes, info))
            return opened(std::make_shared<const std::string>(), std::move(host_path), true);
        plat_text_decode_in_place(bytes);
        text = std::make_shared<const std::string>(std::move(bytes));
        texts_.keep(key, text);
        identities_[key] = identity_of(info);
    }
    known_by_name_[name] = Known{host_path, key};
    return opened(std::move(text), std::move(host_path));
}

// The file replaced must be a regular file without the read-only
// attribute. The temporary is made beside it under a name of its own; when
// the file on disk is spelt in another letter case, the new one takes the
// formed name in its place (see `WindowsOutputFile`). (A short 8.3 alias of
// another name is that other file, and is replaced as itself.)
std::unique_ptr<OutputFile> WindowsHost::open_write(std::string_view path) {
    std::string_view dir, name;
    plat_dos_split_name(path, dir, name);
    if (name.empty() || name == "." || name == ".." || has_wildcard(name))
        return nullptr;
    WindowsOutputFile::Place place;
    place.target = on_disk(path);
    BY_HANDLE_FILE_INFORMATION info;
    switch (examine(place.target, info)) {
        case Found::Nothing:
            break;
        case Found::File:
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
                return nullptr;
            if (auto entry = find_entry(place.target)) {
                const std::wstring formed = widen(name);
                if (formed != entry->cFileName &&
                    CompareStringOrdinal(formed.c_str(), static_cast<int>(formed.size()),
                                         entry->cFileName, -1, TRUE) == CSTR_EQUAL)
                    place.variant = on_disk(dir) + entry->cFileName;
            }
            break;
        case Found::Other:
            return nullptr;
    }
    const std::wstring prefix =
        on_disk(dir) + L"." + widen(name) + L".zs-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; h == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        place.temporary = prefix + std::to_wstring(++temporaries_);
        h = CreateFileW(place.temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return nullptr;
    }
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<WindowsOutputFile>(*this, std::move(place), h);
}

bool WindowsHost::file_exists(std::string_view path) {
    if (auto known = known_by_name_.find(std::string(path));
        known != known_by_name_.end() && texts_.contains(known->second.key))
        return true;
    BY_HANDLE_FILE_INFORMATION info;
    return Handle(open_disk_file(on_disk(path), info)).valid();
}

bool WindowsHost::delete_file(std::string_view path) {
    const std::wstring disk = on_disk(path);
    const bool ok = may_replace(disk) && DeleteFileW(disk.c_str()) != 0;
    forget_texts();
    return ok;
}

// The file system finds the file in any letter case: the one replaced is
// the file itself, named as the disk spells it.
std::vector<std::string> WindowsHost::write_targets(std::string_view path) {
    std::string_view dir, name;
    plat_dos_split_name(path, dir, name);
    if (name.empty() || name == "." || name == ".." || has_wildcard(name))
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    if (examine(on_disk(path), info) != Found::File)
        return {};
    return {host_path_of(path)};
}

// A file read is known from its open, so the check of a run's reports
// against thousands of sources costs no further call.
std::string WindowsHost::file_identity(std::string_view host_path) {
    if (auto known = identities_.find(plat_upper(host_path)); known != identities_.end())
        return known->second;
    BY_HANDLE_FILE_INFORMATION info;
    if (examine(on_disk(host_path), info) != Found::File)
        return std::string();
    return identity_of(info);
}

// Every entry of the directory is listed and matched by the program's own
// wildcard rules rather than the file system's, which would also match the
// short 8.3 aliases of long names and treat "*.*" and a trailing dot as
// DOS did; so every host finds the same names.
std::vector<DirEntry> WindowsHost::find_files(std::string_view pattern) {
    std::string_view dir_text, name_pattern;
    plat_dos_split_name(pattern, dir_text, name_pattern);
    std::vector<DirEntry> found;
    std::wstring search = dir_text.empty() ? (root_.empty() ? L"*" : widen(root_) + L"\\*")
                                           : on_disk(dir_text) + L"*";
    WIN32_FIND_DATAW data;
    HANDLE f = FindFirstFileExW(search.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (f == INVALID_HANDLE_VALUE)
        return found;
    do {
        std::string name = narrow(data.cFileName);
        if (name == "." || name == ".." || !plat_wild_match(name_pattern, name))
            continue;
        DWORD attributes = data.dwFileAttributes & REPORTED_ATTRIBUTES;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            attributes &= ~FILE_ATTRIBUTE_READONLY;
        found.push_back({std::move(name), static_cast<std::uint8_t>(attributes)});
    } while (FindNextFileW(f, &data));
    FindClose(f);
    return plat_dir_order(std::move(found));
}

DateTime WindowsHost::now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute};
}

void* WindowsHost::allocate(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

void WindowsHost::release(void* block) {
    std::free(block);
}

// The root when it is absolute, else the process's working folder with the
// root below it; '/' separators, as host paths have them.
std::string WindowsHost::current_folder() {
    std::string folder;
    if (!root_.empty() && !is_relative(root_)) {
        folder = root_;
    } else {
        const DWORD size = GetCurrentDirectoryW(0, nullptr);
        if (size == 0)
            return {};
        std::wstring wide(size, L'\0');
        const DWORD n = GetCurrentDirectoryW(size, wide.data());
        if (n == 0 || n >= size)
            return {};
        wide.resize(n);
        folder = narrow(wide.c_str());
        if (!root_.empty()) {
            if (!folder.empty() && !plat_is_separator(folder.back()))
                folder += '/';
            folder += root_;
        }
    }
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // "C:/" keeps its separator; any other folder loses a trailing one.
    while (folder.size() > 3 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

namespace {

// A log: each write reaches the file at once, at its end.
class WindowsAppendFile : public DirectOutputFile {
  public:
    explicit WindowsAppendFile(HANDLE h) : h_(h) {}
    ~WindowsAppendFile() override {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }

  private:
    bool raw_write(std::string_view bytes) override {
        return write_all(h_, bytes.data(), bytes.size());
    }
    bool raw_close() override {
        const bool ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

    HANDLE h_;
};

}  // namespace

// A console gives what was typed a line at a time; a pipe what was written.
// The end of a pipe is a failed read.
std::size_t WindowsHost::read_in(char* buffer, std::size_t size) {
    HANDLE h = standard_handle(STD_INPUT_HANDLE);
    if (h == nullptr || size == 0)
        return 0;
    const DWORD want = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(h, buffer, want, &got, nullptr))
        return 0;
    return got;
}

// The protocol's bytes go out as they are, never as console characters.
void WindowsHost::use_console_for_protocol() {
    console_.flush(ConsoleStream::Out);
    out_.console = 0;
}

std::unique_ptr<OutputFile> WindowsHost::open_append(std::string_view path) {
    HANDLE h = CreateFileW(on_disk(path).c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    forget_texts();
    return std::make_unique<WindowsAppendFile>(h);
}

std::unique_ptr<Host> WindowsHost::open_folder(std::string_view folder) {
    return std::make_unique<WindowsHost>(std::string(folder));
}

std::vector<std::string> plat_windows_arguments() {
    std::vector<std::string> words;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return words;
    for (int i = 0; i < count; ++i)
        words.push_back(narrow(wide[i]));
    LocalFree(wide);
    return words;
}

}  // namespace zs
