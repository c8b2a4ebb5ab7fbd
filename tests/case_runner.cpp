// Runs the whole-program cases (case_files.h) against the built programs:
// each case in a fresh scratch copy of its folder, as a user runs them.
//
//   case_runner --zelscan COMMAND [--zelpp COMMAND] [--windows] [--scratch DIR]
//
// A COMMAND is the program, or the words that run it split at blanks (for
// the Windows build: "wine64 build-windows/zelscan.exe"); a word naming an
// existing file is made absolute, as the cases run in folders of their
// own, and the first word is looked up in PATH when it names none.
// --windows: the programs are the Windows build; a case that cannot mean
// the same there is skipped, with its reason in the output. --scratch: where
// the cases run (one folder each), for runs beside the usual ones.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case_files.h"

namespace fs = std::filesystem;
namespace cases = zs::cases;

namespace {

std::vector<std::string> zelscan_command;
std::vector<std::string> zelpp_command;
bool windows = false;
fs::path scratch_dir = ZS_SCRATCH_DIR;

std::vector<std::string> command_words(const std::string& command) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < command.size()) {
        const std::size_t end = std::min(command.find(' ', at), command.size());
        if (end > at) {
            std::string word = command.substr(at, end - at);
            words.push_back(fs::exists(word) ? fs::absolute(word).string() : word);
        }
        at = end + 1;
    }
    return words;
}

cases::Outcome run(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::optional<std::string>& zs) {
    fs::path out_file = dir.parent_path() / (dir.filename().string() + ".stdout");
    fs::path err_file = dir.parent_path() / (dir.filename().string() + ".stderr");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        FILE* o = std::freopen(out_file.c_str(), "wb", stdout);
        FILE* e = std::freopen(err_file.c_str(), "wb", stderr);
        if (o == nullptr || e == nullptr)
            _exit(127);
        if (zs)
            setenv("ZS", zs->c_str(), 1);
        else
            unsetenv("ZS");
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    cases::Outcome r;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = cases::read_bytes(out_file);
    r.err = cases::read_bytes(err_file);
    r.files = cases::folder_files(dir);
    return r;
}

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, Runs) {
    const fs::path source = fs::path(ZS_CASES_DIR) / GetParam();
    const fs::path scratch = scratch_dir / GetParam();
    if (windows) {
        if (const auto reason = cases::windows_skip(ZS_CASES_DIR, GetParam()))
            GTEST_SKIP() << "not on Windows: " << *reason;
    }
    const cases::Case c = cases::read_case(ZS_CASES_DIR, GetParam());
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const auto& entry : fs::directory_iterator(source)) {
        std::string name = entry.path().filename().string();
        if (cases::is_case_entry(name))
            continue;
        fs::copy(entry.path(), scratch / name, fs::copy_options::recursive);
    }
    ASSERT_FALSE(c.words.empty()) << "empty cmd";
    std::vector<std::string> words;
    if (c.words[0] == "zelscan")
        words = zelscan_command;
    else if (c.words[0] == "zelpp")
        words = zelpp_command;
    else
        FAIL() << "unknown program " << c.words[0];
    ASSERT_FALSE(words.empty()) << "no command given for " << c.words[0];
    words.insert(words.end(), c.words.begin() + 1, c.words.end());
    const cases::Outcome outcome = run(words, scratch, c.zs);
    for (const std::string& problem : cases::compare(c, outcome))
        ADD_FAILURE() << problem;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string n;
    for (char c : info.param)
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, ::testing::ValuesIn(cases::case_names(ZS_CASES_DIR)),
                         test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Case);

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--zelscan" && i + 1 < argc)
            zelscan_command = command_words(argv[++i]);
        else if (a == "--zelpp" && i + 1 < argc)
            zelpp_command = command_words(argv[++i]);
        else if (a == "--windows")
            windows = true;
        else if (a == "--scratch" && i + 1 < argc)
            scratch_dir = fs::absolute(argv[++i]);
    }
    return RUN_ALL_TESTS();
}
