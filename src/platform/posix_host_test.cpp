// What the real host does beyond the shared file table: the console streams
// interleave as written, files are replaced only whole and only where they
// may be, nothing but regular files is read, and a failed console is
// noticed. What must not touch the
// test process (a file size limit, closed descriptors, a user without
// privileges) runs in a child process.
#include "platform/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace zs {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// Runs `body` in a child process, as the unprivileged user "nobody" when
// the tests run as root (so that permissions hold), and gives the checks
// that failed there, one per line; empty when all held. A child that does
// not end by itself within 10 seconds (an open that waits) is killed.
std::string in_child(const ScratchDir& s, const std::function<void(std::string&)>& body,
                     bool unprivileged = false) {
    constexpr uid_t NOBODY = 65534;
    if (unprivileged && ::geteuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(s.root))
            (void)::lchown(e.path().c_str(), NOBODY, NOBODY);
        (void)::chown(s.root.c_str(), NOBODY, NOBODY);
    }
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(10);
        std::string problems;
        if (unprivileged && ::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0))
            problems = "could not become nobody\n";
        else
            body(problems);
        (void)!::write(fds[1], problems.data(), problems.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string problems;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        problems.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        problems += "the child did not end normally\n";
    return problems;
}

#define CHILD_CHECK(condition)                                                                  \
    do {                                                                                        \
        if (!(condition))                                                                       \
            problems += std::string(#condition) + " (line " + std::to_string(__LINE__) + ")\n"; \
    } while (0)

// Writes a whole file through the host; true if it was put in place.
bool write_file(Host& h, const char* path, const std::string& bytes) {
    auto f = h.open_write(path);
    return f && f->write(bytes) && f->close();
}

std::string first_line(Host& h, const char* path) {
    auto f = h.open_read(path);
    if (!f)
        return "<none>";
    char buffer[64];
    return f->read_line(buffer, sizeof buffer) ? buffer : "";
}

// Captures what the host writes to descriptors 1 and 2, sent to one file.
std::string console_of(void (*body)(PosixHost&)) {
    ScratchDir s("zs_posix_");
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

TEST(PosixHost, ReplacesAFileOnlyWhenCompleteKeepingItsModeAndLinks) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    s.put("prog.pop", "old");
    fs::permissions(s.root / "prog.pop", fs::perms(0640));
    PosixHost h(s.root.string());
    {
        auto f = h.open_write("PROG.POP");
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->write("new"));
        EXPECT_EQ(s.get("prog.pop"), "old") << "nothing shows before the close";
    }
    EXPECT_EQ(s.names(), Names{"prog.pop"}) << "dropped unclosed: no temporary left";
    EXPECT_EQ(s.get("prog.pop"), "old");

    EXPECT_TRUE(write_file(h, "PROG.POP", "new"));
    EXPECT_EQ(s.names(), Names{"PROG.POP"}) << "the other-case file is replaced";
    EXPECT_EQ(s.get("PROG.POP"), "new");
    EXPECT_EQ(fs::status(s.root / "PROG.POP").permissions() & fs::perms::all, fs::perms(0640));

    // Through a link the file it leads to is replaced, and the link stays.
    fs::create_directories(s.root / "real");
    s.put("real/TARGET.POP", "old");
    fs::create_symlink("real/TARGET.POP", s.root / "LINK.POP");
    EXPECT_TRUE(write_file(h, "LINK.POP", "through"));
    EXPECT_TRUE(fs::is_symlink(s.root / "LINK.POP"));
    EXPECT_EQ(s.get("real/TARGET.POP"), "through");
    EXPECT_EQ(s.names("real"), Names{"TARGET.POP"});
}

TEST(PosixHost, AFailedWriteLeavesTheOldFileAndNoHalfFile) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    s.put("PROG.POP", "old");
    const std::string problems = in_child(s, [&](std::string& problems) {
        PosixHost h(s.root.string());  // from here, passing the limit is a failed write
        const rlimit limit{16, RLIM_INFINITY};
        CHILD_CHECK(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        auto f = h.open_write("PROG.POP");
        CHILD_CHECK(f != nullptr);
        if (f != nullptr) {
            (void)f->write(std::string(200000, 'x'));
            CHILD_CHECK(!f->write("more"));
            CHILD_CHECK(!f->close());
        }
        CHILD_CHECK(s.get("PROG.POP") == "old");
        CHILD_CHECK(s.names() == Names{"PROG.POP"});
    });
    EXPECT_EQ(problems, "");
}

TEST(PosixHost, ReadsWritesAndDeletesOnlyRegularFiles) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    ASSERT_EQ(::mkfifo((s.root / "PIPE.ZEL").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", s.root / "ZERO.ZEL");
    fs::create_symlink("/dev/full", s.root / "FULL.POP");
    fs::create_directories(s.root / "DIR.POP");
    const std::string problems = in_child(s, [&](std::string& problems) {
        PosixHost h(s.root.string());
        CHILD_CHECK(h.open_read("PIPE.ZEL") == nullptr);  // at once, waiting for no writer
        CHILD_CHECK(!h.file_exists("pipe.zel"));
        CHILD_CHECK(h.open_write("PIPE.ZEL") == nullptr);
        CHILD_CHECK(!h.delete_file("PIPE.ZEL"));
        CHILD_CHECK(h.open_read("ZERO.ZEL") == nullptr);  // never read without end
        CHILD_CHECK(h.open_write("FULL.POP") == nullptr);
        CHILD_CHECK(h.open_write("DIR.POP") == nullptr);
        CHILD_CHECK(!h.delete_file("DIR.POP"));
    });
    EXPECT_EQ(problems, "");
    EXPECT_EQ(s.names(), (Names{"DIR.POP", "FULL.POP", "PIPE.ZEL", "ZERO.ZEL"}));
    EXPECT_TRUE(fs::is_fifo(s.root / "PIPE.ZEL"));
}

// A read-only file is neither replaced nor deleted, whether the name the
// program gives matches it exactly or only in another letter case; nor is a
// file in a folder where no file may be created (its temporary could not be).
TEST(PosixHost, PermissionsHoldInEveryLetterCase) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    s.put("prog.pop", "old");
    s.put("LOCKED.POP", "old");
    s.put("free.pop", "old");
    fs::create_directories(s.root / "ro");
    s.put("ro/X.POP", "old");
    const std::string problems = in_child(
        s,
        [&](std::string& problems) {
            fs::permissions(s.root / "prog.pop", fs::perms(0444));
            fs::permissions(s.root / "LOCKED.POP", fs::perms(0444));
            fs::permissions(s.root / "ro", fs::perms(0555));
            PosixHost h(s.root.string());
            CHILD_CHECK(h.open_write("PROG.POP") == nullptr);
            CHILD_CHECK(h.open_write("LOCKED.POP") == nullptr);
            CHILD_CHECK(!h.delete_file("LOCKED.POP"));
            CHILD_CHECK(!h.delete_file("locked.pop"));
            CHILD_CHECK(write_file(h, "FREE.POP", "new"));
            CHILD_CHECK(h.open_write("RO\\X.POP") == nullptr);
            fs::permissions(s.root / "ro", fs::perms(0755));
        },
        true);
    EXPECT_EQ(problems, "");
    EXPECT_EQ(s.names(), (Names{"FREE.POP", "LOCKED.POP", "prog.pop", "ro"}));
    EXPECT_EQ(s.get("prog.pop"), "old");
    EXPECT_EQ(s.get("LOCKED.POP"), "old");
    EXPECT_EQ(s.get("FREE.POP"), "new");
    EXPECT_EQ(s.get("ro/X.POP"), "old");
}

TEST(PosixHost, TellsFilesApartHoweverTheirPathsAreSpelt) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    fs::create_directories(s.root / "sub");
    s.put("sub/a.zel", "a");
    s.put("other.zel", "o");
    fs::create_hard_link(s.root / "sub/a.zel", s.root / "sub/hard.zel");
    fs::create_symlink("sub/a.zel", s.root / "soft.zel");
    PosixHost h(s.root.string());
    auto opened = h.open_read("SUB\\A.ZEL");  // known from its open from here on
    ASSERT_TRUE(opened);
    const std::string a = h.file_identity(opened->host_path());
    EXPECT_NE(a, "");
    for (std::string spelling : {"./sub/../sub/a.zel", "sub/hard.zel", "soft.zel"})
        EXPECT_EQ(h.file_identity(spelling), a) << spelling;
    EXPECT_EQ(h.file_identity((s.root / "sub/a.zel").string()), a) << "absolute";
    EXPECT_NE(h.file_identity("other.zel"), a);
    EXPECT_EQ(h.file_identity("none.zel"), "");
    EXPECT_EQ(h.write_targets("SUB\\A.ZEL"), Names{"sub/a.zel"});
    EXPECT_EQ(h.write_targets("SOFT.ZEL"), Names{"soft.zel"});
    EXPECT_EQ(h.write_targets("SUB\\NEW.ZEL"), Names{});
}

TEST(PosixHost, NoticesAFailedStandardOutput) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    const std::string problems = in_child(s, [&](std::string& problems) {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, 1);
        PosixHost h(s.root.string());
        CHILD_CHECK(!h.is_terminal(ConsoleStream::Out));
        CHILD_CHECK(h.flush_console());  // nothing written yet
        h.write_out("lost\n");
        CHILD_CHECK(!h.flush_console());
        h.write_out("lost too\n");
        CHILD_CHECK(!h.flush_console());  // and it stays failed
    });
    EXPECT_EQ(problems, "");
}

// A closed standard output is held by /dev/null, so the first file the run
// opens does not take its number and receive the console; writing to it
// still fails.
TEST(PosixHost, HoldsClosedStandardDescriptors) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    const std::string problems = in_child(s, [&](std::string& problems) {
        ::close(1);
        PosixHost h(s.root.string());
        CHILD_CHECK(::fcntl(1, F_GETFD) != -1);
        auto page = h.open_write("PROG.P00");
        CHILD_CHECK(page != nullptr);
        h.write_out("banner\n");
        CHILD_CHECK(!h.flush_console());
        if (page != nullptr) {
            CHILD_CHECK(page->write("line\n"));
            CHILD_CHECK(page->close());
        }
        CHILD_CHECK(s.get("PROG.P00") == "line\n");
    });
    EXPECT_EQ(problems, "");
}

// What the language server asks of the host: a log that is on disk as soon
// as it is written, a host per check that sees the files as they are now,
// and its protocol on standard input and output, where a reader that is
// gone fails the write instead of ending the process.
TEST(PosixHost, AppendsALogAndMakesFreshHostsOfAFolder) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    fs::create_directory(s.root / "ws");
    s.put("ws/main.zel", "first\n");
    s.put("log.txt", "old\n");
    PosixHost h(s.root.string());
    auto log = h.open_append("LOG.TXT");
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->write("one\n"));
    EXPECT_EQ(s.get("log.txt"), "old\none\n") << "on disk before it is closed";
    EXPECT_TRUE(log->close());
    EXPECT_FALSE(h.open_append("NO\\LOG.TXT"));

    const std::string folder = (s.root / "ws").string();
    auto first = h.open_folder(folder);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->current_folder(), folder);
    EXPECT_EQ(first_line(*first, "MAIN.ZEL"), "first\n");
    s.put("ws/main.zel", "changed\n");
    EXPECT_EQ(first_line(*first, "MAIN.ZEL"), "first\n") << "one host reads a file once";
    EXPECT_EQ(first_line(*h.open_folder(folder), "MAIN.ZEL"), "changed\n");
}

TEST(PosixHost, CarriesAProtocolOnStandardInputAndOutput) {
    ScratchDir s("zs_posix_");
    ASSERT_FALSE(s.root.empty());
    const std::string problems = in_child(s, [&](std::string& problems) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            problems += "no pipe\n";
            return;
        }
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(out[1]);
        (void)!::write(in[1], "abc", 3);
        ::close(in[1]);
        PosixHost h(s.root.string());
        h.use_console_for_protocol();
        char buffer[8];
        CHILD_CHECK(h.read_in(buffer, sizeof buffer) == 3 && std::string(buffer, 3) == "abc");
        CHILD_CHECK(h.read_in(buffer, sizeof buffer) == 0);  // the end of the input
        h.write_out("\xC4\n");
        CHILD_CHECK(h.flush_console());
        CHILD_CHECK(::read(out[0], buffer, sizeof buffer) == 2 && buffer[0] == '\xC4');
        ::close(out[0]);
        h.write_out("gone\n");
        CHILD_CHECK(!h.flush_console());  // and the process is still here
    });
    EXPECT_EQ(problems, "");
}

}  // namespace
}  // namespace zs
