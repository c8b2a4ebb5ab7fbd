// Runs the whole-program cases (case_files.h) against the built programs:
// each case in a fresh scratch copy of its folder, as a user runs them.
//
//   case_runner --zelscan PATH [--zelpp PATH]
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case_files.h"

namespace fs = std::filesystem;
namespace cases = zs::cases;

namespace {

std::string zelscan_path;
std::string zelpp_path;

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
        execv(args[0], args.data());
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
    const fs::path scratch = fs::path(ZS_SCRATCH_DIR) / GetParam();
    const cases::Case c = cases::read_case(ZS_CASES_DIR, GetParam());
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const auto& entry : fs::directory_iterator(source)) {
        std::string name = entry.path().filename().string();
        if (name == "expected" || name == "cmd" || name == "env" || name == "README" ||
            name == "README.md")
            continue;
        fs::copy(entry.path(), scratch / name, fs::copy_options::recursive);
    }
    std::vector<std::string> words = c.words;
    ASSERT_FALSE(words.empty()) << "empty cmd";
    if (words[0] == "zelscan")
        words[0] = zelscan_path;
    else if (words[0] == "zelpp")
        words[0] = zelpp_path;
    else
        FAIL() << "unknown program " << words[0];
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
    for (int i = 1; i + 1 < argc; ++i) {
        std::string a = argv[i];
        if (a == "--zelscan")
            zelscan_path = fs::absolute(argv[i + 1]).string();
        if (a == "--zelpp")
            zelpp_path = fs::absolute(argv[i + 1]).string();
    }
    return RUN_ALL_TESTS();
}
