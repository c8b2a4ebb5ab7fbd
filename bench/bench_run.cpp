// Runs one command several times and prints the median wall time, the
// largest peak resident size of the child and the exit status of the last
// run, as key=value lines for bench/run.sh.
//
//   bench_run [-n RUNS] [-C DIR] [-o FILE] [-t SECONDS] -- COMMAND ARGS...
//
// The child's standard output and standard error go to FILE (default
// /dev/null), so a chatty program is not timed writing to a terminal. A run
// that exceeds the time limit is killed; the remaining runs are skipped and
// the status reads "timeout". The peak size comes from wait4's rusage of
// that one child, so it is the child's own and not the wrapper's.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RunResult {
    double seconds = 0;
    long peak_kib = 0;
    int status = 0;  // exit status, 128 + signal, or -1 for a timeout
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: bench_run [-n RUNS] [-C DIR] [-o FILE] [-t SECONDS] -- COMMAND ARGS...\n");
    std::exit(2);
}

// Starts the command and waits for it, polling so that a run past the limit
// can be killed; the poll interval is far below the times measured.
RunResult run_once(char** command, const std::string& dir, const std::string& output,
                   double limit) {
    RunResult result;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_run: fork");
        std::exit(2);
    }
    if (pid == 0) {
        // The output file is opened before the change of folder, so a
        // relative name means the caller's folder.
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(("bench_run: " + output).c_str());
            _exit(127);
        }
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            std::perror("bench_run: chdir");
            _exit(127);
        }
        execvp(command[0], command);
        std::perror("bench_run: exec");
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            break;
        }
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > limit) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            result.status = -1;
            result.seconds = elapsed;
            result.peak_kib = usage.ru_maxrss;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(elapsed < 1.0 ? 200 : 2000));
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peak_kib = usage.ru_maxrss;  // kibibytes on Linux
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string dir;
    std::string output = "/dev/null";
    double limit = 600;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            usage();
        }
        if (arg == "-n") {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "-C") {
            dir = argv[++i];
        } else if (arg == "-o") {
            output = argv[++i];
        } else if (arg == "-t") {
            limit = std::atof(argv[++i]);
        } else {
            usage();
        }
    }
    if (i >= argc) {
        usage();
    }
    std::vector<double> times;
    long peak = 0;
    int status = 0;
    bool timed_out = false;
    for (int r = 0; r < runs; ++r) {
        RunResult result = run_once(argv + i, dir, output, limit);
        peak = std::max(peak, result.peak_kib);
        times.push_back(result.seconds);
        status = result.status;
        if (status == -1) {
            timed_out = true;
            break;
        }
    }
    std::sort(times.begin(), times.end());
    double median = times.size() % 2 == 1
                        ? times[times.size() / 2]
                        : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("median=%.4f\n", median);
    std::printf("min=%.4f\n", times.front());
    std::printf("runs=%zu\n", times.size());
    std::printf("rss_kib=%ld\n", peak);
    if (timed_out) {
        std::printf("status=timeout\n");
    } else {
        std::printf("status=%d\n", status);
    }
    return 0;
}
