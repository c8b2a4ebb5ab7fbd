// The built programs against the real operating system, in scratch folders:
// what a user's files, devices, limits and descriptors do to a run. Each
// run is a child process with its standard streams on pipes (so that a file
// size limit never applies to them), a limit of 20 seconds (an input that
// blocks fails the test instead of hanging it) and, where permissions
// matter and the tests run as root, the unprivileged user "nobody".
//
//   io_safety --zelscan PATH --zelpp PATH
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;
using zs::ScratchDir;

namespace {

std::string zelscan_path;
std::string zelpp_path;

constexpr uid_t NOBODY = 65534;

// Hands the folder and what it holds to "nobody" (when running as root).
void give_away(const ScratchDir& s) {
    if (::geteuid() != 0)
        return;
    for (const auto& e : fs::recursive_directory_iterator(s.root))
        (void)::lchown(e.path().c_str(), NOBODY, NOBODY);
    (void)::chown(s.root.c_str(), NOBODY, NOBODY);
}

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal
    std::string out, err;
};

// Drains two descriptors into two strings until both are closed.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// Runs a program in the folder. `setup` runs in the child just before the
// program starts (limits, descriptors); with `unprivileged` the child first
// becomes "nobody" when the tests run as root.
Outcome run(const fs::path& dir, const std::vector<std::string>& argv,
            const std::function<void()>& setup = {}, bool unprivileged = false) {
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            ::close(fd);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        if (unprivileged && ::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0))
            ::_exit(126);
        ::unsetenv("ZS");
        ::alarm(20);
        if (setup)
            setup();
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    Outcome o;
    drain(out_pipe[0], err_pipe[0], o.out, o.err);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return o;
}

// The program as "nobody" may start it: the build tree may lie below a
// folder only its owner can enter (a checkout in a private temporary
// folder), so a copy in a folder of its own that anyone may enter serves.
const std::string& zelscan_for_anyone() {
    static const ScratchDir folder("zs_io_");
    static const std::string copy = [] {
        const fs::path to = folder.root / "zelscan";
        std::error_code ec;
        fs::copy_file(zelscan_path, to, fs::copy_options::overwrite_existing, ec);
        fs::permissions(folder.root, fs::perms(0755), ec);
        fs::permissions(to, fs::perms(0755), ec);
        return ec ? zelscan_path : to.string();
    }();
    return copy;
}

Outcome zelscan(const ScratchDir& s, std::vector<std::string> args,
                const std::function<void()>& setup = {}, bool unprivileged = false) {
    args.insert(args.begin(),
                unprivileged && ::geteuid() == 0 ? zelscan_for_anyone() : zelscan_path);
    return run(s.root, args, setup, unprivileged);
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A two-procedure program named by PROG.OLL.
void add_program(const ScratchDir& s) {
    s.put("PROG.OLL", "MAIN.ZEL\r\nSUB.ZEL\r\n");
    s.put("MAIN.ZEL", "MAIN:\r\nSUB:\r\n");
    s.put("SUB.ZEL", "SUB:\r\nPRINT 1\r\n");
}

const std::string SUCCESS = "\n   ZELSCAN completed successfully.\n\n";
const std::string FAILED_ONE = "\n   Unable to continue - 1 error and 0 warnings occurred.\n\n";

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A read-only report is refused (error 1) whether its name matches the
// program's exactly or only in letter case, and stays as it was; a
// read-only old page is not deleted either.
TEST(IoSafety, ReadOnlyReportsAreKeptInEveryLetterCase) {
    for (const char* name : {"PROG.POP", "prog.pop"}) {
        SCOPED_TRACE(name);
        ScratchDir s("zs_io_");
        add_program(s);
        s.put(name, "old listing\r\n");
        s.put("PROG.P03", "old page\r\n");
        fs::permissions(s.root / name, fs::perms(0444));
        fs::permissions(s.root / "PROG.P03", fs::perms(0444));
        give_away(s);
        const Outcome o = zelscan(s, {"PROG", "-rMAIN", "-p+", "-o+", "-tdk"}, {}, true);
        EXPECT_EQ(o.status, 2) << o.out << o.err;
        EXPECT_TRUE(holds(o.out, "Error: Could not open file 'PROG.POP'\n" + FAILED_ONE)) << o.out;
        EXPECT_EQ(s.get(name), "old listing\r\n");
        EXPECT_EQ(s.get("PROG.P03"), "old page\r\n");
        std::vector<std::string> expected = {"MAIN.ZEL", "PROG.OLL", "PROG.P00",
                                             "PROG.P03", name,       "SUB.ZEL"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(s.names(), expected);
    }
}

// A report onto a device (here a link to /dev/full) is refused as a file
// that cannot be opened, where it used to end "completed successfully"
// with nothing written.
TEST(IoSafety, AReportOntoADeviceIsRefused) {
    ScratchDir s("zs_io_");
    add_program(s);
    fs::create_symlink("/dev/full", s.root / "PROG.POP");
    const Outcome o = zelscan(s, {"PROG", "-rMAIN", "-p+", "-tdk"});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(ends_with(o.out, "Error: Could not open file 'PROG.POP'\n" + FAILED_ONE)) << o.out;
    EXPECT_TRUE(fs::is_symlink(s.root / "PROG.POP"));
}

// Past the file size limit a report is a failed write: error 46, the old
// file as it was, and no half file or temporary left.
TEST(IoSafety, AFileSizeLimitFailsTheReportAndKeepsTheOldFile) {
    ScratchDir s("zs_io_");
    std::string list;
    std::string calls = "MAIN:\r\n";
    for (int i = 0; i < 150; ++i) {
        const std::string name = "PROC" + std::to_string(i);
        list += name + ".ZEL\r\n";
        calls += name + ":\r\n";
        s.put(name + ".ZEL", name + ":\r\nPRINT 1\r\n");
    }
    s.put("PROG.OLL", "MAIN.ZEL\r\n" + list);
    s.put("MAIN.ZEL", calls);
    s.put("PROG.POP", "old listing\r\n");
    const std::vector<std::string> before = s.names();
    const Outcome o = zelscan(s, {"PROG", "-rMAIN", "-p+", "-tdk"}, [] {
        const rlimit limit{2048, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_TRUE(ends_with(o.out, "Error: Could not write file 'PROG.POP'\n" + FAILED_ONE)) << o.out;
    EXPECT_EQ(s.get("PROG.POP"), "old listing\r\n");
    EXPECT_EQ(s.names(), before);

    const Outcome unlimited = zelscan(s, {"PROG", "-rMAIN", "-p+", "-tdk"});
    EXPECT_EQ(unlimited.status, 0);
    EXPECT_GT(s.get("PROG.POP").size(), 2048u) << "the listing needs more than the limit";
}

// A pipe or a device as an input or a report never blocks and is never
// read without end: each is refused at once with its "Could not open".
TEST(IoSafety, PipesAndDevicesAreRefusedAtOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* special;  // the name made a FIFO, or a link to /dev/zero
        bool fifo;
        const char* message;
    };
    const Case cases[] = {
        {"list",
         {"PROG", "-rMAIN"},
         "PROG.OLL",
         true,
         "Error PROG.OLL 0: Could not open file 'PROG.OLL'\n"},
        {"source",
         {"PROG", "-rMAIN"},
         "SUB.ZEL",
         true,
         "Error SUB.ZEL 0: Could not open file 'SUB.ZEL'\n"},
        {"include",
         {"INC", "-rMAIN"},
         "DEFS.H",
         true,
         "Error MAIN.ZEL 2: Could not open file 'DEFS.H'\n"},
        {"report",
         {"PROG", "-rMAIN", "-p+", "-tdk"},
         "PROG.POP",
         true,
         "Error: Could not open file 'PROG.POP'\n"},
        {"endless source",
         {"PROG", "-rMAIN"},
         "SUB.ZEL",
         false,
         "Error SUB.ZEL 0: Could not open file 'SUB.ZEL'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir s("zs_io_");
        add_program(s);
        s.put("INC.OLL", "MAIN.ZEL\r\n");
        s.put("MAIN.ZEL", "MAIN:\r\n#include \"DEFS.H\"\r\nSUB:\r\n");
        s.put("DEFS.H", "REM nothing to define\r\n");
        fs::remove(s.root / c.special);
        if (c.fifo)
            ASSERT_EQ(::mkfifo((s.root / c.special).c_str(), 0644), 0);
        else
            fs::create_symlink("/dev/zero", s.root / c.special);
        const Outcome o = zelscan(s, c.args);
        EXPECT_EQ(o.status, 2) << "a status above 128 is a signal (the time limit):" << o.status;
        EXPECT_TRUE(holds(o.out, c.message)) << o.out;
        EXPECT_TRUE(c.fifo ? fs::is_fifo(s.root / c.special) : fs::is_symlink(s.root / c.special));
    }
}

// Standard output that cannot be written (a full device, a closed
// descriptor) ends the run with status 2 and one line on standard error;
// no report is written after it failed.
TEST(IoSafety, AFailedStandardOutputIsAWriteError) {
    ScratchDir s("zs_io_");
    add_program(s);
    const auto to_full = [] {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, 1);
    };
    Outcome o = zelscan(s, {"PROG", "-rMAIN", "-p+", "-o+"}, to_full);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "zelscan: write error\n");
    o = run(s.root, {zelpp_path, "MAIN.ZEL"}, to_full);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "zelpp: write error\n");

    o = zelscan(s, {"PROG", "-rMAIN", "-p+", "-o+"}, [] { ::close(1); });
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "zelscan: write error\n");
    EXPECT_EQ(s.names(), (std::vector<std::string>{"MAIN.ZEL", "PROG.OLL", "SUB.ZEL"}))
        << "nothing written, and never the console into a report";

    // Closed standard input and error take nothing from a run.
    o = zelscan(s, {"PROG", "-rMAIN", "-o+", "-tdk"}, [] {
        ::close(0);
        ::close(2);
    });
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(ends_with(o.out, SUCCESS)) << o.out;
    EXPECT_EQ(s.get("PROG.P00"),
              "MAIN:      \n  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4SUB:       \n");
}

// On a terminal a control byte of the sources shows as a visible escape;
// into a pipe it stays as it is.
TEST(IoSafety, ControlBytesReachATerminalOnlyAsEscapes) {
    ScratchDir s("zs_io_");
    add_program(s);
    s.put("SUB.ZEL", "SUB:\r\nPRINT 1\x1B]0;owned\x07\r\n");
    const Outcome piped = zelscan(s, {"PROG", "-rMAIN"});
    EXPECT_TRUE(holds(piped.out, "Unexpected character '\x1B' in line")) << piped.out;

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int tty = ::open(slave.c_str(), O_RDWR);
        ::dup2(tty, 1);
        ::close(master);
        if (::chdir(s.root.c_str()) != 0)
            ::_exit(127);
        ::alarm(20);
        ::execl(zelscan_path.c_str(), zelscan_path.c_str(), "PROG", "-rMAIN", nullptr);
        ::_exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));  // ends with EIO once the child is gone
    ::close(master);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 2);
    EXPECT_TRUE(holds(shown, "Unexpected character '^[' in line")) << shown;
    EXPECT_FALSE(holds(shown, "\x1B")) << "no control sequence reaches the terminal";
}

// With the address space limited, a source larger than memory ends with
// the preprocessor's out-of-memory message (it is read whole), the console
// written out, and status 2, where it used to abort with std::bad_alloc.
// Not under the sanitizers, whose shadow memory needs more than the limit.
TEST(IoSafety, ASourceLargerThanMemoryEndsWithTheMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a limited address space does not hold the sanitizer's shadow";
#else
    ScratchDir s("zs_io_");
    s.put("PROG.OLL", "MAIN.ZEL\r\n");
    {
        std::ofstream big(s.root / "MAIN.ZEL", std::ios::binary);
        big << "MAIN:\r\n";
        const std::string line = "PRINT \"A LINE OF SOURCE TEXT THAT IS LONG ENOUGH TO COUNT\"\r\n";
        std::string block;
        while (block.size() < (1u << 20))
            block += line;
        for (int i = 0; i < 100; ++i)
            big << block;
    }
    const Outcome o = zelscan(s, {"PROG", "-rMAIN"}, [] {
        const rlimit limit{64u << 20, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(ends_with(o.out, "Error MAIN.ZEL 0: Insufficent memory to run pre-processor\n\n"))
        << o.out;
    EXPECT_EQ(o.err, "");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--zelscan")
            zelscan_path = fs::absolute(argv[i + 1]).string();
        if (a == "--zelpp")
            zelpp_path = fs::absolute(argv[i + 1]).string();
    }
    std::signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
