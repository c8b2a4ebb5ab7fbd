// Reading and comparing the whole-program cases (see case_files.h).
#include "case_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace zs::cases {

namespace {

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

std::string differs(const std::string& what, const std::string& want, const std::string& have) {
    return what + " differs\n--- expected\n" + visible(want) + "--- actual\n" + visible(have);
}

// Every regular file below `root`, by '/'-separated relative path; with
// `directories`, each directory too, with a trailing '/'.
std::map<std::string, std::string> files_below(const fs::path& root, bool directories) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory()) {
            if (directories)
                files[rel + "/"] = "";
        } else if (entry.is_regular_file()) {
            files[rel] = read_bytes(entry.path());
        }
    }
    return files;
}

}  // namespace

std::map<std::string, std::string> folder_files(const fs::path& root) {
    return files_below(root, false);
}

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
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

std::vector<std::string> case_names(const fs::path& cases_dir) {
    std::vector<std::string> names;
    if (!fs::exists(cases_dir))
        return names;
    for (const auto& entry : fs::directory_iterator(cases_dir))
        if (entry.is_directory() && fs::exists(entry.path() / "cmd"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool is_case_entry(const std::string& name) {
    return name == "expected" || name == "cmd" || name == "env" || name == "README" ||
           name == "README.md";
}

Case read_case(const fs::path& cases_dir, const std::string& name) {
    const fs::path dir = cases_dir / name;
    Case c;
    c.name = name;
    c.words = split_command(trim_newlines(read_bytes(dir / "cmd")));
    if (fs::exists(dir / "env"))
        c.zs = trim_newlines(read_bytes(dir / "env"));
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string top = entry.path().filename().string();
        if (is_case_entry(top))
            continue;
        if (entry.is_directory()) {
            c.inputs[top + "/"] = "";
            for (auto& [rel, bytes] : files_below(entry.path(), true))
                c.inputs[top + "/" + rel] = bytes;
        } else {
            c.inputs[top] = read_bytes(entry.path());
        }
    }
    const fs::path expected = dir / "expected";
    c.stdout_text = read_bytes(expected / "stdout");
    if (fs::exists(expected / "stderr"))
        c.stderr_text = read_bytes(expected / "stderr");
    if (fs::exists(expected / "status"))
        c.status = std::atoi(read_bytes(expected / "status").c_str());
    c.files = files_below(expected / "files", false);
    return c;
}

std::optional<std::string> windows_skip(const fs::path& cases_dir, const std::string& name) {
    const fs::path reason = cases_dir / name / "expected" / "windows-skip";
    if (!fs::exists(reason))
        return std::nullopt;
    return trim_newlines(read_bytes(reason));
}

std::vector<std::string> compare(const Case& c, const Outcome& outcome) {
    std::vector<std::string> problems;
    if (!text_matches(c.stdout_text, outcome.out))
        problems.push_back(differs("stdout", c.stdout_text, outcome.out));
    if (c.status && *c.status != outcome.status)
        problems.push_back("status " + std::to_string(outcome.status) + ", expected " +
                           std::to_string(*c.status));
    if (c.stderr_text && !text_matches(*c.stderr_text, outcome.err))
        problems.push_back(differs("stderr", *c.stderr_text, outcome.err));
    for (const auto& [rel, want] : c.files) {
        auto have = outcome.files.find(rel);
        if (have == outcome.files.end())
            problems.push_back("missing file " + rel);
        else if (!text_matches(want, have->second))
            problems.push_back(differs("file " + rel, want, have->second));
    }
    for (const auto& [rel, bytes] : outcome.files) {
        if (c.files.count(rel) != 0)
            continue;
        auto input = c.inputs.find(rel);
        if (input == c.inputs.end())
            problems.push_back("the run wrote " + rel + ", which expected/files does not list");
        else if (input->second != bytes)
            problems.push_back("the run changed " + rel + ", which expected/files does not list");
    }
    return problems;
}

}  // namespace zs::cases
