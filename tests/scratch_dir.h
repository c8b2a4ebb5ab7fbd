// A fresh directory under the system's temporary directory for a test that
// needs real files, removed with everything in it when the test ends, also
// what the test made unreadable. It works alike on POSIX and on Windows.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zs {

class ScratchDir {
  public:
    /// `prefix` starts the directory's name; empty `root` if none could be
    /// made. The root has no link among its folders, so that it is the path
    /// a program run inside it finds as its current folder.
    explicit ScratchDir(const std::string& prefix) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path tmp = fs::temp_directory_path(ec);
        if (ec)
            return;
        if (fs::path real = fs::canonical(tmp, ec); !ec)
            tmp = real;
        // Made fresh, never reused: a name that exists already is passed by.
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path p = tmp / (prefix + std::to_string(stamp) + "_" + std::to_string(attempt));
            if (fs::create_directory(p, ec)) {
                root = p;
                return;
            }
        }
    }
    // A test may have taken its own rights to a file or folder away; a link
    // is left alone, as it may lead out of the directory.
    ~ScratchDir() {
        namespace fs = std::filesystem;
        if (root.empty())
            return;
        std::error_code ec;
        for (auto e = fs::recursive_directory_iterator(root, ec); !ec && e != fs::end(e);
             e.increment(ec))
            if (!e->is_symlink(ec))
                fs::permissions(e->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    /// Writes a file of these exact bytes ('/' in `name` for directories,
    /// which are made as needed).
    void put(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = root / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    /// The bytes of a file; none if it cannot be opened.
    std::optional<std::string> bytes(const std::string& name) const {
        std::ifstream in(root / name, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// The same, "<none>" when the file cannot be opened.
    std::string get(const std::string& name) const { return bytes(name).value_or("<none>"); }
    /// The names in a folder ("" for the root), sorted: temporary files
    /// would show here.
    std::vector<std::string> names(const std::string& folder = "") const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(root / folder))
            found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::filesystem::path root;
};

}  // namespace zs
