// What the Windows host does beyond the shared file table: each file is read
// from disk once per run, paths keep their drive, names beyond ASCII pass
// both ways, the file system's attributes reach the directory search, only
// disk files are read, and the console gets code page 437 as characters
// while a file gets the bytes.
#include "platform/windows_host.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

std::string found(Host& h, const std::string& pattern) {
    std::string r;
    for (const DirEntry& e : h.find_files(pattern))
        r += (r.empty() ? "" : ",") + e.name + ":" + std::to_string(e.attributes);
    return r;
}

TEST(WindowsHost, ReadsEachFileFromDiskOnce) {
    ScratchDir s("zs_windows_");
    ASSERT_FALSE(s.root.empty());
    s.put("main.zel", "first\r\n");
    WindowsHost h(s.root.string());
    EXPECT_EQ(first_line(h, "MAIN.ZEL"), "first\n");
    // Changed behind the host's back: the second pass sees the first text,
    // also under another spelling of the same file.
    s.put("main.zel", "changed\n");
    EXPECT_EQ(first_line(h, "MAIN.ZEL"), "first\n");
    EXPECT_EQ(first_line(h, "Main.Zel"), "first\n");

    // The program's own write drops the cached text.
    auto out = h.open_write("MAIN.ZEL");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->write("rewritten\n"));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(first_line(h, "main.zel"), "rewritten\n");
    EXPECT_EQ(first_line(h, "MAIN.ZEL"), "rewritten\n") << "under every name it was opened by";

    // And the program's own delete makes it missing under every name.
    EXPECT_TRUE(h.delete_file("Main.Zel"));
    EXPECT_EQ(first_line(h, "MAIN.ZEL"), "<none>");
    EXPECT_EQ(first_line(h, "main.zel"), "<none>");
    EXPECT_FALSE(h.file_exists("MAIN.ZEL"));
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

// The search shows hidden, system and directory bits as the file system
// keeps them, and none of the others.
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
    WindowsHost h(s.root.string());
    EXPECT_EQ(found(h, "*.zel"), "DIR.ZEL:16,HID.ZEL:2,PLAIN.ZEL:0,RO.ZEL:0,SYS.ZEL:6");
    for (const auto& f : files)
        SetFileAttributesW((s.root / f.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A device is no input file: reading NUL or CON as a source would hand the
// program nothing or wait for the keyboard.
TEST(WindowsHost, ReadsOnlyDiskFiles) {
    WindowsHost h;
    EXPECT_FALSE(h.open_read("NUL"));
    EXPECT_FALSE(h.file_exists("NUL"));
    EXPECT_FALSE(h.file_exists("\\\\.\\NUL"));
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
    with_std_handles(f, f, write_console_sample);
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
    with_std_handles(screen, screen, write_console_sample);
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

}  // namespace
}  // namespace zs
