// One table of file and directory cases, run in order against the real
// host in a scratch directory and against the in-memory host with the same
// files, so that the test host cannot drift from the disk. On Windows the
// real host is `WindowsHost`, whose file system has one name for all the
// letter cases of a name and whose paths keep their drive: the few rows
// that cannot mean the same there say why, and that host skips them, each
// skip shown in the output. Beside the table, what both real hosts keep of
// the files they read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake_host.h"
#include "platform/native_host.h"
#include "platform/text_cache.h"
#include "scratch_dir.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef DELETE  // an access right there, a step here
#endif

namespace zs {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool ON_WINDOWS = true;
#else
constexpr bool ON_WINDOWS = false;
#endif

// Why a row cannot mean the same on Windows.
const char* const ONE_FILE = "names that differ only in letter case are one file on Windows";
const char* const ANY_CASE =
    "the file system finds a name in any letter case (PATH shows the name on disk)";
const char* const OWN_DRIVE = "a drive letter names that drive on Windows";

// The files on "disk" before the steps run: exact names, '/' separators.
// An empty text with a trailing '/' in the name is a directory. A name
// beginning with a dot is a hidden file: on Windows it is given the hidden
// attribute too, which is what makes a file hidden there.
struct Entry {
    std::string name;
    std::string bytes;
    const char* not_on_windows = nullptr;
};

const std::vector<Entry> FIXTURE = {
    {"main.zel", "A\r\nB\r\n\x1AJUNK\r\n"},
    {"Mixed.Zel", "upper first\n"},
    {"mixed.zel", "lower\n", ONE_FILE},
    {"sub/Inner.h", "inner\n"},
    {"cr.txt", "a\rb\r\r\nc"},
    {"long.txt", "abcd\nabcdefghij\nxy"},
    {"empty.txt", ""},
    {"ctrlz.txt", "\x1Ahidden\n"},
    {"procs/b.zel", ""},
    {"procs/A.ZEL", ""},
    {"procs/nodot", ""},
    {"procs/.Hid.zel", ""},
    {"procs/Sub.zel/", ""},
    {"build/", ""},
};

enum Op { READ, PATH, EXISTS, FIND, WRITE, ABANDON, DELETE, RAW, TARGETS, SAME };

struct Step {
    Op op;
    const char* path;
    std::string arg;  // READ: buffer size; WRITE: the bytes
    std::string expected;
    const char* not_on_windows = nullptr;
};

// READ gives the pieces read_line returns, joined by '|', or <none> if the
// file does not open; PATH gives the host path of the opened file, or
// <none>; FIND gives NAME:attributes in hex; RAW gives the bytes held under
// an exact name, or <none>. ABANDON opens a file for writing, writes the
// bytes and drops it unclosed. TARGETS gives the host paths `write_targets`
// names, joined by ','; SAME whether two host paths (the second in `arg`)
// have one identity.
const std::vector<Step> STEPS = {
    // Text mode: CR before LF dropped, Ctrl-Z ends the file, lone CR kept.
    {READ, "MAIN.ZEL", "512", "A\n|B\n"},
    {READ, "cr.txt", "512", "a\rb\r\n|c"},
    {READ, "ctrlz.txt", "512", ""},
    {READ, "empty.txt", "512", ""},
    // fgets pieces at the size limit: size - 1 bytes, a line of exactly
    // that length leaves its '\n' for the next read.
    {READ, "long.txt", "5", "abcd|\n|abcd|efgh|ij\n|xy"},
    {READ, "long.txt", "2", "a|b|c|d|\n|a|b|c|d|e|f|g|h|i|j|\n|x|y"},
    // Case-insensitive lookup, component by component; an exact match wins,
    // else the first match in name order.
    {READ, "Mixed.Zel", "512", "upper first\n"},
    {READ, "mixed.zel", "512", "lower\n", ONE_FILE},
    {READ, "MIXED.ZEL", "512", "upper first\n"},
    {READ, "SUB\\INNER.H", "512", "inner\n"},
    {READ, "sub/inner.H", "512", "inner\n"},
    {READ, "A:main.zel", "512", "A\n|B\n", OWN_DRIVE},
    // An opened file names its resolved path: '/' separators, the case on disk.
    {PATH, "SUB\\INNER.H", "", "sub/Inner.h"},
    {READ, "SUB\\NONE.H", "512", "<none>"},
    {READ, "NONE\\INNER.H", "512", "<none>"},
    {READ, "PROCS", "512", "<none>"},
    {READ, "MAIN.ZEL\\X", "512", "<none>"},
    {EXISTS, "sub\\INNER.h", "", "1"},
    {EXISTS, "PROCS\\SUB.ZEL", "", "0"},
    {EXISTS, "NOFILE", "", "0"},
    // Directory search: upper case, sorted, directories and dot names marked.
    {FIND, "procs\\*.zel", "", ".HID.ZEL:02,A.ZEL:00,B.ZEL:00,SUB.ZEL:10"},
    {FIND, "PROCS\\*", "", ".HID.ZEL:02,A.ZEL:00,B.ZEL:00,NODOT:00,SUB.ZEL:10"},
    {FIND, "Procs\\?.ZEL", "", "A.ZEL:00,B.ZEL:00"},
    {FIND, "C:procs\\no*", "", "NODOT:00", OWN_DRIVE},
    {FIND, "*.TXT", "", "CR.TXT:00,CTRLZ.TXT:00,EMPTY.TXT:00,LONG.TXT:00"},
    {FIND, "NOWHERE\\*.ZEL", "", ""},
    {FIND, "main.zel\\*", "", ""},
    // A created file keeps its exact name, in the directory found in any case.
    {WRITE, "BUILD\\OUT.P00", "L1\nL2\n", "1"},
    {RAW, "build/OUT.P00", "", "L1\nL2\n"},
    {RAW, "build/out.p00", "", "<none>", ANY_CASE},
    {READ, "build\\out.p00", "512", "L1\n|L2\n"},
    {PATH, "build\\out.p00", "", "build/OUT.P00"},
    {FIND, "BUILD\\*.*", "", "OUT.P00:00"},
    {WRITE, "NODIR\\OUT.P00", "x", "0"},
    {WRITE, "PROCS\\SUB.ZEL", "x", "0"},
    // Writing after a read replaces what later reads see. Writing a name
    // that exists in another case replaces that file (on DOS it is the same
    // file) under the new exact name.
    {WRITE, "main.zel", "new\r\n", "1"},
    {READ, "main.zel", "512", "new\n"},
    {RAW, "main.zel", "", "new\r\n"},
    {WRITE, "MAIN.ZEL", "other\n", "1"},
    {READ, "main.zel", "512", "other\n"},
    {RAW, "MAIN.ZEL", "", "other\n"},
    {RAW, "main.zel", "", "<none>", ANY_CASE},
    {PATH, "main.zel", "", "MAIN.ZEL"},
    {FIND, "MAIN.*", "", "MAIN.ZEL:00"},
    // Delete resolves the name as a read does; a directory is not deleted.
    {DELETE, "SUB\\INNER.H", "", "1"},
    {EXISTS, "sub/inner.h", "", "0"},
    {READ, "sub/Inner.h", "512", "<none>"},
    {DELETE, "SUB\\INNER.H", "", "0"},
    {DELETE, "PROCS\\SUB.ZEL", "", "0"},
    {DELETE, "mixed.ZEL", "", "1"},
    {READ, "mixed.zel", "512", "lower\n", ONE_FILE},
    {FIND, "MIXED.*", "", "MIXED.ZEL:00", ONE_FILE},
    // A file written appears only once it is closed: dropped unclosed, it
    // leaves the old file as it was, and no file where there was none.
    {ABANDON, "MAIN.ZEL", "half", "1"},
    {RAW, "MAIN.ZEL", "", "other\n"},
    {ABANDON, "BUILD\\NEW.POP", "half", "1"},
    {FIND, "BUILD\\*.*", "", "OUT.P00:00"},
    // What a write would replace: the file of the name, else the one of
    // the name in another case; nothing for a new name or a directory.
    {TARGETS, "Main.Zel", "", "MAIN.ZEL"},
    {TARGETS, "LONG.TXT", "", "long.txt"},
    {TARGETS, "Build\\Out.P00", "", "build/OUT.P00"},
    {TARGETS, "BUILD\\NEW.POP", "", ""},
    {TARGETS, "PROCS\\SUB.ZEL\\", "", ""},
    // One identity per file, whichever spelling leads to it.
    {SAME, "procs/b.zel", "procs/b.zel", "1"},
    {SAME, "procs/b.zel", "procs/A.ZEL", "0"},
    {SAME, "procs/b.zel", "procs/none.zel", "0"},
    {SAME, "procs/none.zel", "procs/none.zel", "0"},
};

std::string run_step(Host& h, const Step& s, const std::function<std::string(const char*)>& raw) {
    switch (s.op) {
        case READ: {
            auto f = h.open_read(s.path);
            if (!f)
                return "<none>";
            std::vector<char> buffer(std::stoul(s.arg));
            std::string r;
            while (f->read_line(buffer.data(), buffer.size())) {
                if (!r.empty())
                    r += '|';
                r += buffer.data();
            }
            EXPECT_FALSE(f->failed());
            EXPECT_TRUE(f->close());
            return r;
        }
        case PATH: {
            auto f = h.open_read(s.path);
            if (!f)
                return "<none>";
            std::string path = f->host_path();
            EXPECT_TRUE(f->close());
            return path;
        }
        case EXISTS:
            return h.file_exists(s.path) ? "1" : "0";
        case FIND: {
            std::string r;
            char attr[8];
            for (const DirEntry& e : h.find_files(s.path)) {
                snprintf(attr, sizeof attr, "%02X", e.attributes);
                r += (r.empty() ? "" : ",") + e.name + ":" + attr;
            }
            return r;
        }
        case WRITE: {
            auto f = h.open_write(s.path);
            if (!f)
                return "0";
            // Two writes, so appending is exercised as well.
            std::string_view bytes = s.arg;
            bool ok = f->write(bytes.substr(0, 1)) && f->write(bytes.substr(1));
            return ok && f->close() ? "1" : "0";
        }
        case ABANDON: {
            auto f = h.open_write(s.path);
            return f && f->write(s.arg) ? "1" : "0";
        }
        case DELETE:
            return h.delete_file(s.path) ? "1" : "0";
        case RAW:
            return raw(s.path);
        case TARGETS: {
            std::string r;
            for (const std::string& path : h.write_targets(s.path))
                r += (r.empty() ? "" : ",") + path;
            return r;
        }
        case SAME: {
            const std::string a = h.file_identity(s.path);
            return !a.empty() && a == h.file_identity(s.arg) ? "1" : "0";
        }
    }
    return "?";
}

// `skip_marked`: the host is the Windows one, which skips the rows marked
// as meaning something else there.
void run_all(Host& h, const std::function<std::string(const char*)>& raw, bool skip_marked) {
    for (const Step& s : STEPS) {
        const std::string row = "step " + std::to_string(&s - STEPS.data()) + ": " + s.path;
        if (skip_marked && s.not_on_windows != nullptr) {
            std::cout << "[ SKIPPED  ] " << row << " (" << s.not_on_windows << ")\n";
            continue;
        }
        SCOPED_TRACE(row);
        EXPECT_EQ(run_step(h, s, raw), s.expected);
    }
}

TEST(HostContract, RealHostInScratchDirectory) {
    ScratchDir scratch("zs_platform_");
    ASSERT_FALSE(scratch.root.empty());
    for (const Entry& e : FIXTURE) {
        if (ON_WINDOWS && e.not_on_windows != nullptr) {
            std::cout << "[ SKIPPED  ] file " << e.name << " (" << e.not_on_windows << ")\n";
            continue;
        }
        if (e.name.back() == '/') {
            fs::create_directories(scratch.root / e.name);
            continue;
        }
        scratch.put(e.name, e.bytes);
#ifdef _WIN32
        if (fs::path(e.name).filename().string()[0] == '.')
            SetFileAttributesW((scratch.root / e.name).c_str(), FILE_ATTRIBUTE_HIDDEN);
#endif
    }
    NativeHost h(scratch.root.string());
    run_all(
        h, [&](const char* path) { return scratch.bytes(path).value_or("<none>"); }, ON_WINDOWS);
}

std::string first_line(Host& h, const char* path) {
    auto f = h.open_read(path);
    if (!f)
        return "<none>";
    char buffer[64];
    return f->read_line(buffer, sizeof buffer) ? buffer : "";
}

// The real host reads a small file from disk once and keeps its text (a
// header every source includes) under every spelling of its path, until the
// program itself writes or deletes it; a text too large to keep is read
// afresh at each open.
TEST(NativeHost, KeepsTheTextsOfSmallFilesRead) {
    ScratchDir s("zs_native_");
    ASSERT_FALSE(s.root.empty());
    s.put("main.zel", "first\r\n");
    const std::string large(TextCache::TEXT_MAX, 'x');
    s.put("big.zel", "old\n" + large);
    NativeHost h(s.root.string());
    EXPECT_EQ(first_line(h, "MAIN.ZEL"), "first\n");
    EXPECT_EQ(first_line(h, "BIG.ZEL"), "old\n");
    // Changed behind the host's back: the second pass sees the first text,
    // also under other spellings of the same file, but a large file anew.
    s.put("main.zel", "changed\n");
    s.put("big.zel", "new\n" + large);
    EXPECT_EQ(first_line(h, "MAIN.ZEL"), "first\n");
    EXPECT_EQ(first_line(h, "main.zel"), "first\n");
    EXPECT_EQ(first_line(h, "Main.Zel"), "first\n");
    EXPECT_EQ(first_line(h, "BIG.ZEL"), "new\n");
    fs::remove(s.root / "main.zel");
    EXPECT_TRUE(h.file_exists("MAIN.ZEL")) << "the cached text still counts";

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

TEST(HostContract, FakeHost) {
    FakeHost h;
    for (const Entry& e : FIXTURE) {
        if (e.name.back() == '/')
            h.add_directory(e.name);
        else
            h.add_file(e.name, e.bytes);
    }
    run_all(
        h, [&](const char* path) { return h.file_bytes(path).value_or("<none>"); }, false);
}

}  // namespace
}  // namespace zs
