// What the real host does beyond the shared file table: each file is read
// from disk once per run, and the console streams interleave as written.
#include "platform/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zs {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "zs_posix_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            root = pattern;
    }
    ~Scratch() {
        if (!root.empty())
            fs::remove_all(root);
    }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    fs::path root;
};

std::string first_line(Host& h, const char* path) {
    auto f = h.open_read(path);
    if (!f)
        return "<none>";
    char buffer[64];
    return f->read_line(buffer, sizeof buffer) ? buffer : "";
}

TEST(PosixHost, ReadsEachFileFromDiskOnce) {
    Scratch s;
    ASSERT_FALSE(s.root.empty());
    s.put("main.zel", "first\r\n");
    PosixHost h(s.root.string());
    EXPECT_EQ(first_line(h, "MAIN.ZEL"), "first\n");
    // Changed behind the host's back: the second pass sees the first text.
    s.put("main.zel", "changed\n");
    EXPECT_EQ(first_line(h, "main.zel"), "first\n");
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
}

// Captures what the host writes to descriptors 1 and 2, sent to one file.
std::string console_of(void (*body)(PosixHost&)) {
    Scratch s;
    std::string path = (s.root / "console").string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::fflush(stdout);
    std::fflush(stderr);
    int saved_out = ::dup(1), saved_err = ::dup(2);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    {
        PosixHost h;
        body(h);
    }
    ::dup2(saved_out, 1);
    ::dup2(saved_err, 2);
    ::close(saved_out);
    ::close(saved_err);
    ::close(fd);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PosixHost, ConsoleStreamsInterleaveAndKeepTheirBytes) {
    std::string written = console_of([](PosixHost& h) {
        h.write_out("Error X 1: ");
        h.write_out("text\n");
        h.write_err("to stderr\n");
        h.write_out("\xC3\xC4 tree \x15\n");
    });
    // Not a terminal: the code page 437 bytes stay as written.
    EXPECT_EQ(written, "Error X 1: text\nto stderr\n\xC3\xC4 tree \x15\n");
}

TEST(PosixHost, AllocatesAndReleases) {
    PosixHost h;
    void* block = h.allocate(1024);
    ASSERT_NE(block, nullptr);
    static_cast<char*>(block)[1023] = 'x';
    h.release(block);
    void* none = h.allocate(0);
    EXPECT_NE(none, nullptr) << "an empty block is not an exhausted heap";
    h.release(none);
}

}  // namespace
}  // namespace zs
