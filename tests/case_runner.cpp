// Runs the whole-program cases: one folder per case under tests/cases,
// holding the input files, `cmd` (the program, zelscan or zelpp, and its
// arguments), an optional `env` (the value of ZS) and `expected/` (stdout,
// status, optional stderr, and files/ that the run must leave with exactly
// those bytes). Each case runs in a fresh scratch copy of its folder.
// In expected text a line may hold {{ANY}}, which matches any run of
// characters within that line (for time stamps).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string zelscan_path;
std::string zelpp_path;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trim_newlines(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Splits on blanks; "..." groups a word with blanks.
std::vector<std::string> split_command(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

struct RunResult {
    std::string out, err;
    int status = -1;
};

RunResult run(const std::vector<std::string>& argv, const fs::path& dir, const std::string* zs) {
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
        if (zs != nullptr)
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
    RunResult r;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(out_file);
    r.err = read_file(err_file);
    return r;
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t nl = s.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(s.substr(start));
            break;
        }
        lines.push_back(s.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

bool line_matches(const std::string& expected, const std::string& actual) {
    const std::string any = "{{ANY}}";
    std::vector<std::string> parts;
    std::size_t start = 0, found;
    while ((found = expected.find(any, start)) != std::string::npos) {
        parts.push_back(expected.substr(start, found - start));
        start = found + any.size();
    }
    parts.push_back(expected.substr(start));
    if (parts.size() == 1)
        return expected == actual;
    if (actual.compare(0, parts.front().size(), parts.front()) != 0)
        return false;
    std::size_t pos = parts.front().size();
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        std::size_t at = actual.find(parts[i], pos);
        if (at == std::string::npos)
            return false;
        pos = at + parts[i].size();
    }
    const std::string& last = parts.back();
    return actual.size() >= pos + last.size() &&
           actual.compare(actual.size() - last.size(), last.size(), last) == 0;
}

bool text_matches(const std::string& expected, const std::string& actual) {
    if (expected.find("{{ANY}}") == std::string::npos)
        return expected == actual;
    auto e = lines_of(expected), a = lines_of(actual);
    if (e.size() != a.size())
        return false;
    for (std::size_t i = 0; i < e.size(); ++i)
        if (!line_matches(e[i], a[i]))
            return false;
    return true;
}

std::string visible(const std::string& s) {
    std::string v;
    for (unsigned char c : s) {
        if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
            v += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            v += b;
        }
    }
    return v;
}

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, Runs) {
    fs::path source = fs::path(ZS_CASES_DIR) / GetParam();
    fs::path scratch = fs::path(ZS_SCRATCH_DIR) / GetParam();
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const auto& entry : fs::directory_iterator(source)) {
        std::string name = entry.path().filename().string();
        if (name == "expected" || name == "cmd" || name == "env")
            continue;
        fs::copy(entry.path(), scratch / name, fs::copy_options::recursive);
    }
    auto words = split_command(trim_newlines(read_file(source / "cmd")));
    ASSERT_FALSE(words.empty()) << "empty cmd";
    if (words[0] == "zelscan")
        words[0] = zelscan_path;
    else if (words[0] == "zelpp")
        words[0] = zelpp_path;
    else
        FAIL() << "unknown program " << words[0];
    std::string zs;
    bool has_env = fs::exists(source / "env");
    if (has_env)
        zs = trim_newlines(read_file(source / "env"));
    RunResult r = run(words, scratch, has_env ? &zs : nullptr);

    fs::path expected = source / "expected";
    std::string want_out = read_file(expected / "stdout");
    EXPECT_TRUE(text_matches(want_out, r.out)) << "stdout differs\n--- expected\n"
                                               << visible(want_out) << "--- actual\n"
                                               << visible(r.out);
    if (fs::exists(expected / "status")) {
        EXPECT_EQ(std::atoi(read_file(expected / "status").c_str()), r.status);
    }
    if (fs::exists(expected / "stderr")) {
        std::string want_err = read_file(expected / "stderr");
        EXPECT_TRUE(text_matches(want_err, r.err)) << "stderr differs\n--- expected\n"
                                                   << visible(want_err) << "--- actual\n"
                                                   << visible(r.err);
    }
    if (fs::exists(expected / "files")) {
        for (const auto& entry : fs::recursive_directory_iterator(expected / "files")) {
            if (!entry.is_regular_file())
                continue;
            fs::path rel = fs::relative(entry.path(), expected / "files");
            fs::path got = scratch / rel;
            if (!fs::exists(got)) {
                ADD_FAILURE() << "missing file " << rel;
                continue;
            }
            std::string want = read_file(entry.path()), have = read_file(got);
            EXPECT_TRUE(text_matches(want, have)) << "file " << rel << " differs\n--- expected\n"
                                                  << visible(want) << "--- actual\n"
                                                  << visible(have);
        }
    }
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    if (!fs::exists(ZS_CASES_DIR))
        return names;
    for (const auto& entry : fs::directory_iterator(ZS_CASES_DIR))
        if (entry.is_directory() && fs::exists(entry.path() / "cmd"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string n;
    for (char c : info.param)
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, ::testing::ValuesIn(case_names()), test_name);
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
