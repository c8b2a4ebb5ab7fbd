// What the Windows host does beyond the shared file table: paths keep their
// drive, names beyond ASCII pass both ways, the file system's attributes
// reach the directory search, only regular disk files are read, replaced or
// deleted, files are replaced only whole and only where they may be, files
// are told apart however their paths are spelt, standard handles that are
// not open are held, a failed console is noticed, and the console gets code
// page 437 as characters while a file gets the bytes.
#include "platform/windows_host.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "scratch_dir.h"

namespace zs {
namespace {

namespace fs = std::filesystem;

// A path from UTF-8 bytes (std::filesystem takes narrow text as the ANSI
// code page on Windows).
fs::path utf8_path(const std::string& bytes) {
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string first_line(Host& h, const std::string& path) {
    auto f = h.open_read(path);
    if (!f)
        return "<none>";
    char buffer[64];
    return f->read_line(buffer, sizeof buffer) ? buffer : "";
}

// Writes a whole file through the host; true if it was put in place.
bool write_file(Host& h, const char* path, const std::string& bytes) {
    auto f = h.open_write(path);
    return f && f->write(bytes) && f->close();
}

using Names = std::vector<std::string>;

// The names in a folder as the disk spells them, sorted (temporary files
// included).
Names names_in(const fs::path& folder) {
    Names found;
    for (const auto& e : fs::directory_iterator(folder))
        found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Opens a file so that no other open may delete or replace it, as a
// program that holds it open without sharing does.
HANDLE hold_unshared(const fs::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::string found(Host& h, const std::string& pattern) {
    std::string r;
    for (const DirEntry& e : h.find_files(pattern))
        r += (r.empty() ? "" : ",") + e.name + ":" + std::to_string(e.attributes);
    return r;
}

// C:\...\SUB\ALPHA.ZEL is that file: the drive stays, and the host path
// shows it with '/' separators and the names as the disk spells them.
TEST(WindowsHost, AbsolutePathsKeepTheirDrive) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("Sub/Alpha.zel", "x\r\n");
    const std::string root = fs::absolute(s.root).string();
    ASSERT_TRUE(root.size() > 2 && root[1] == ':') << root;
    const std::string upper = plat_upper(root) + "\\SUB\\ALPHA.ZEL";
    WindowsHost h;  // relative paths from the current directory: none here
    auto f = h.open_read(upper);
    ASSERT_TRUE(f) << upper;
    const std::string& path = f->host_path();
    EXPECT_EQ(path.substr(0, 3), upper.substr(0, 2) + "/") << path;
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
    EXPECT_TRUE(path.ends_with("/Sub/Alpha.zel")) << path;
    EXPECT_EQ(found(h, plat_upper(root) + "\\sub\\*.ZEL"), "ALPHA.ZEL:0");
    EXPECT_TRUE(h.file_exists(root + "/sub/alpha.zel"));
}

// Names are UTF-8 to the program and UTF-16 to the file system; a name in
// code page 437 bytes, as a list written on DOS holds it, finds the file too.
TEST(WindowsHost, NamesBeyondAsciiPassBothWays) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    std::ofstream(s.root / utf8_path("Gr\xC3\xBCn.zel"), std::ios::binary) << "green\n";
    WindowsHost h(s.root.string());
    EXPECT_EQ(first_line(h, "GR\xC3\xBCN.ZEL"), "green\n");
    EXPECT_EQ(first_line(h, "GR\x81N.ZEL"), "green\n") << "0x81 is u-umlaut in code page 437";
    auto f = h.open_read("gr\xC3\xBCn.ZEL");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->host_path(), "Gr\xC3\xBCn.zel");
    EXPECT_EQ(found(h, "*.ZEL"), "GR\xC3\xBCN.ZEL:0");

    auto out = h.open_write(
        "Stra\xC3\x9F"
        "e.P00");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->close());
    std::u8string names;
    for (const auto& e : fs::directory_iterator(s.root))
        names += e.path().filename().u8string() + u8" ";
    EXPECT_TRUE(names.find(u8"Straße.P00 ") != std::u8string::npos);
}

// The search shows read-only, hidden, system and directory bits as the file
// system keeps them, and none of the others; read-only only on files, as on a
// folder it means something else.
TEST(WindowsHost, SearchShowsTheFileSystemsAttributes) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    const struct {
        const char* name;
        DWORD attributes;
    } files[] = {
        {"hid.zel", FILE_ATTRIBUTE_HIDDEN},
        {"sys.zel", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
        {"ro.zel", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {"plain.zel", FILE_ATTRIBUTE_NORMAL},
    };
    for (const auto& f : files) {
        s.put(f.name, "");
        ASSERT_TRUE(SetFileAttributesW((s.root / f.name).c_str(), f.attributes)) << f.name;
    }
    fs::create_directory(s.root / "dir.zel");
    fs::create_directory(s.root / "rodir.zel");
    ASSERT_TRUE(SetFileAttributesW((s.root / "rodir.zel").c_str(),
                                   FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    WindowsHost h(s.root.string());
    EXPECT_EQ(found(h, "*.zel"),
              "DIR.ZEL:16,HID.ZEL:2,PLAIN.ZEL:0,RO.ZEL:1,RODIR.ZEL:16,SYS.ZEL:6");
    for (const auto& f : files)
        SetFileAttributesW((s.root / f.name).c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW((s.root / "rodir.zel").c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

// A device is no file: reading NUL or CON as a source would hand the program
// nothing or wait for the keyboard, and a report "written" to NUL would be
// lost while the run said it was written. A directory is no file either.
TEST(WindowsHost, ReadsWritesAndDeletesOnlyRegularDiskFiles) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    fs::create_directory(s.root / "DIR.POP");
    WindowsHost h(s.root.string());
    for (const char* device : {"NUL", "CON", "AUX", "LIB\\AUX.ZEL", "\\\\.\\NUL"}) {
        SCOPED_TRACE(device);
        EXPECT_FALSE(h.open_read(device));
        EXPECT_FALSE(h.file_exists(device));
        EXPECT_FALSE(h.open_write(device));
        EXPECT_FALSE(h.delete_file(device));
        EXPECT_EQ(h.write_targets(device), Names{});
        EXPECT_EQ(h.file_identity(device), "");
    }
    EXPECT_FALSE(h.open_read("DIR.POP"));
    EXPECT_FALSE(h.open_write("DIR.POP"));
    EXPECT_FALSE(h.delete_file("dir.pop"));
    EXPECT_EQ(h.write_targets("DIR.POP"), Names{});
    EXPECT_EQ(names_in(s.root), Names{"DIR.POP"});
}

// Nothing shows under the name before the close; dropped unclosed, the old
// file stays and no temporary is left; closed, the file has the name the
// program formed, also where the old one was spelt otherwise.
TEST(WindowsHost, ReplacesAFileOnlyWhenCompleteUnderTheFormedName) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("prog.pop", "old");
    WindowsHost h(s.root.string());
    {
        auto f = h.open_write("PROG.POP");
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->write("new"));
        EXPECT_EQ(s.bytes("prog.pop"), "old") << "nothing shows before the close";
    }
    EXPECT_EQ(names_in(s.root), Names{"prog.pop"}) << "dropped unclosed: no temporary left";
    EXPECT_EQ(s.bytes("prog.pop"), "old");

    EXPECT_TRUE(write_file(h, "PROG.POP", "new"));
    EXPECT_EQ(names_in(s.root), Names{"PROG.POP"});
    EXPECT_EQ(s.bytes("PROG.POP"), "new");
    EXPECT_TRUE(write_file(h, "PROG.POP", "again"));
    EXPECT_EQ(names_in(s.root), Names{"PROG.POP"});
    EXPECT_EQ(s.bytes("PROG.POP"), "again");

    fs::create_directory(s.root / "out");
    EXPECT_TRUE(write_file(h, "OUT\\NEW.P00", "page"));
    EXPECT_EQ(names_in(s.root / "out"), Names{"NEW.P00"});
}

// A file that cannot be put in place (here: held open by another program,
// or a folder made under its name meanwhile) fails the close and leaves the
// old file as it was, in its old spelling, with no temporary left.
TEST(WindowsHost, AFailedCloseLeavesTheOldFile) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("HELD.POP", "old");
    s.put("held.lst", "old");
    WindowsHost h(s.root.string());
    for (const char* name : {"HELD.POP", "HELD.LST"}) {
        SCOPED_TRACE(name);
        auto f = h.open_write(name);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->write("new"));
        HANDLE held = hold_unshared(s.root / name);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(f->close());
        CloseHandle(held);
        EXPECT_FALSE(f->write("more")) << "a closed file takes no more";
    }
    auto f = h.open_write("NEW.POP");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->write("new"));
    fs::create_directory(s.root / "NEW.POP");
    EXPECT_FALSE(f->close());
    EXPECT_EQ(names_in(s.root), (Names{"HELD.POP", "NEW.POP", "held.lst"}));
    EXPECT_EQ(s.bytes("HELD.POP"), "old");
    EXPECT_EQ(s.bytes("held.lst"), "old");
}

// A file with the read-only attribute is neither replaced nor deleted,
// whether the name the program gives matches it exactly or only in another
// letter case.
TEST(WindowsHost, ReadOnlyFilesStayInEveryLetterCase) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("prog.pop", "old");
    s.put("LOCKED.POP", "old");
    s.put("free.pop", "old");
    for (const char* name : {"prog.pop", "LOCKED.POP"})
        ASSERT_TRUE(SetFileAttributesW((s.root / name).c_str(), FILE_ATTRIBUTE_READONLY));
    WindowsHost h(s.root.string());
    EXPECT_FALSE(h.open_write("PROG.POP"));
    EXPECT_FALSE(h.open_write("LOCKED.POP"));
    EXPECT_FALSE(h.delete_file("LOCKED.POP"));
    EXPECT_FALSE(h.delete_file("locked.pop"));
    EXPECT_TRUE(write_file(h, "FREE.POP", "new"));
    for (const char* name : {"prog.pop", "LOCKED.POP"})
        SetFileAttributesW((s.root / name).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(names_in(s.root), (Names{"FREE.POP", "LOCKED.POP", "prog.pop"}));
    EXPECT_EQ(s.bytes("prog.pop"), "old");
    EXPECT_EQ(s.bytes("LOCKED.POP"), "old");
    EXPECT_EQ(s.bytes("FREE.POP"), "new");
}

// The identity of a file read is kept from its open, and is the one the
// disk gives for every other spelling of its path, links included.
TEST(WindowsHost, TellsFilesApartHoweverTheirPathsAreSpelt) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("sub/a.zel", "a");
    s.put("other.zel", "o");
    ASSERT_TRUE(CreateHardLinkW((s.root / "sub/hard.zel").c_str(), (s.root / "sub/a.zel").c_str(),
                                nullptr));
    WindowsHost h(s.root.string());
    auto opened = h.open_read("SUB\\A.ZEL");
    ASSERT_TRUE(opened);
    const std::string a = h.file_identity(opened->host_path());
    EXPECT_NE(a, "");
    WindowsHost fresh(s.root.string());  // knows no file from its open
    for (std::string spelling : {"sub/a.zel", "./sub/../SUB/A.ZEL", "sub\\hard.zel"}) {
        EXPECT_EQ(h.file_identity(spelling), a) << spelling;
        EXPECT_EQ(fresh.file_identity(spelling), a) << spelling;
    }
    EXPECT_EQ(h.file_identity(fs::absolute(s.root / "sub/a.zel").string()), a) << "absolute";
    EXPECT_NE(h.file_identity("other.zel"), a);
    EXPECT_EQ(h.file_identity("none.zel"), "");
    EXPECT_EQ(h.file_identity("sub"), "") << "a folder is no file";
    // What a write would replace: the file itself, as the disk spells it.
    EXPECT_EQ(h.write_targets("SUB\\A.ZEL"), Names{"sub/a.zel"});
    EXPECT_EQ(h.write_targets("Sub/A.Zel"), Names{"sub/a.zel"});
    EXPECT_EQ(h.write_targets("SUB\\NEW.ZEL"), Names{});
    EXPECT_EQ(h.write_targets("SUB\\"), Names{});
}

TEST(WindowsHost, EnvironmentIsUtf8) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZS_WINDOWS_HOST_TEST", L"-r\u00C4 -w-"));
    WindowsHost h;
    EXPECT_EQ(h.get_env("ZS_WINDOWS_HOST_TEST"), "-r\xC3\x84 -w-");
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZS_WINDOWS_HOST_TEST", L""));
    EXPECT_EQ(h.get_env("ZS_WINDOWS_HOST_TEST"), "");
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZS_WINDOWS_HOST_TEST", nullptr));
    EXPECT_EQ(h.get_env("ZS_WINDOWS_HOST_TEST"), std::nullopt);
}

// Runs `body` on a host whose standard output and error are `out` and `err`.
template <typename Body>
void with_std_handles(HANDLE out, HANDLE err, Body body) {
    HANDLE saved_out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE saved_err = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    {
        WindowsHost h;
        body(h);
    }
    SetStdHandle(STD_OUTPUT_HANDLE, saved_out);
    SetStdHandle(STD_ERROR_HANDLE, saved_err);
}

void write_console_sample(WindowsHost& h) {
    EXPECT_EQ(h.is_terminal(ConsoleStream::Out), h.is_terminal(ConsoleStream::Err));
    h.write_out("Error X 1: ");
    h.write_out("text\n");
    h.write_err("to stderr\n");
    h.write_out("\xC3\xC4 tree \x15\n");
}

TEST(WindowsHost, FileGetsTheBytesAsWritten) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    const fs::path file = s.root / "console";
    HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    with_std_handles(f, f, [](WindowsHost& h) {
        EXPECT_FALSE(h.is_terminal(ConsoleStream::Out));
        write_console_sample(h);
        EXPECT_TRUE(h.flush_console());
    });
    CloseHandle(f);
    // Not a console: the code page 437 bytes and the LF line ends stay.
    EXPECT_EQ(s.bytes("console"), "Error X 1: text\nto stderr\n\xC3\xC4 tree \x15\n");
}

// Needs a console to write to, so it is skipped elsewhere, unless
// ZS_NEED_CONSOLE is set (CI runs it in a terminal, and a skip there would
// hide that it never ran). The screen buffer is read back, so what shows is
// what is checked, with the console set to a code page that has no box
// characters.
TEST(WindowsHost, ConsoleShowsCodePage437Characters) {
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
        if (std::getenv("ZS_NEED_CONSOLE") != nullptr)
            FAIL() << "standard output is no console";
        GTEST_SKIP() << "standard output is no console";
    }
    HANDLE screen =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    const UINT saved_cp = GetConsoleOutputCP();
    SetConsoleOutputCP(1252);
    with_std_handles(screen, screen, [](WindowsHost& h) {
        EXPECT_TRUE(h.is_terminal(ConsoleStream::Out));
        write_console_sample(h);
        EXPECT_TRUE(h.flush_console());
    });
    SetConsoleOutputCP(saved_cp);
    std::wstring rows;
    for (SHORT y = 0; y < 3; ++y) {
        wchar_t row[20] = {};
        DWORD n = 0;
        ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, row, 16, COORD{0, y}, &n));
        std::wstring text(row, n);
        text.erase(text.find_last_not_of(L' ') + 1);
        rows += text + L"|";
    }
    CloseHandle(screen);
    EXPECT_EQ(rows, L"Error X 1: text|to stderr|\u251C\u2500 tree \u00A7|");
}

// A standard output whose writes fail (here: a file opened for reading only)
// is noticed, and stays failed.
TEST(WindowsHost, NoticesAFailedStandardOutput) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("console", "");
    HANDLE read_only = CreateFileW((s.root / "console").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(read_only, INVALID_HANDLE_VALUE);
    with_std_handles(read_only, read_only, [](WindowsHost& h) {
        EXPECT_FALSE(h.is_terminal(ConsoleStream::Out));
        EXPECT_TRUE(h.flush_console()) << "nothing written yet";
        h.write_out("lost\n");
        EXPECT_FALSE(h.flush_console());
        h.write_out("lost too\n");
        EXPECT_FALSE(h.flush_console()) << "and it stays failed";
    });
    CloseHandle(read_only);
    EXPECT_EQ(s.bytes("console"), "");
}

// A standard output never given, or closed since (its handle value free for
// the next file opened), is held by NUL: the first file the run opens never
// receives the console, and writing to the console still fails.
TEST(WindowsHost, HoldsStandardHandlesThatAreNotOpen) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("gone", "");
    HANDLE closed = CreateFileW((s.root / "gone").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    CloseHandle(closed);
    HANDLE saved_out = GetStdHandle(STD_OUTPUT_HANDLE);
    for (HANDLE given : {HANDLE{nullptr}, INVALID_HANDLE_VALUE, closed}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(given));
        SetStdHandle(STD_OUTPUT_HANDLE, given);
        {
            WindowsHost h(s.root.string());
            // NUL, perhaps under the very value that was closed.
            EXPECT_EQ(GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)),
                      static_cast<DWORD>(FILE_TYPE_CHAR));
            auto page = h.open_write("PROG.P00");
            ASSERT_TRUE(page);
            h.write_out("banner\n");
            EXPECT_FALSE(h.flush_console());
            EXPECT_TRUE(page->write("line\n"));
            EXPECT_TRUE(page->close());
        }
        EXPECT_EQ(s.bytes("PROG.P00"), "line\n");
        EXPECT_EQ(s.bytes("gone"), "");
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    }
    SetStdHandle(STD_OUTPUT_HANDLE, saved_out);
}

}  // namespace
}  // namespace zs
