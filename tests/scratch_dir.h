// A fresh directory under the system's temporary directory for a test that
// needs real files, removed with everything in it when the test ends. It
// works alike on POSIX and on Windows.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace zs {

class ScratchDir {
  public:
    /// `prefix` starts the directory's name; empty `root` if none could be
    /// made.
    explicit ScratchDir(const std::string& prefix) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path tmp = fs::temp_directory_path(ec);
        if (ec)
            return;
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
    ~ScratchDir() {
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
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

    std::filesystem::path root;
};

}  // namespace zs
