// Splitting DOS paths, and the cost of the case-insensitive lookup: a
// directory is listed once however many of its files are opened.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <set>

namespace zs {
namespace {

std::string joined(const DosPath& p) {
    std::string r = p.absolute ? "/" : "";
    for (const std::string& s : p.parts)
        r += "[" + s + "]";
    return r;
}

TEST(DosPath, SplitDropsTheDriveAndUnifiesSeparators) {
    const std::pair<const char*, const char*> cases[] = {
        {"MAIN.ZEL", "[MAIN.ZEL]"},
        {"SRC\\MAIN.ZEL", "[SRC][MAIN.ZEL]"},
        {"src/sub\\x.h", "[src][sub][x.h]"},
        {"\\ROOT\\X", "/[ROOT][X]"},
        {"C:\\P2\\Y.H", "/[P2][Y.H]"},
        {"a:FOO", "[FOO]"},
        {"DIR\\\\X\\", "[DIR][X]"},
        {"..\\X", "[..][X]"},
        {"1:X", "[1:X]"},  // not a drive letter
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(joined(plat_dos_split(path)), expected) << path;
}

TEST(DosPath, SplitNameCutsAfterTheLastSeparator) {
    const char* const cases[][3] = {
        {"PROCS\\*.ZEL", "PROCS\\", "*.ZEL"}, {"*.ZEL", "", "*.ZEL"}, {"C:*.ZEL", "C:", "*.ZEL"},
        {"A/B\\C*", "A/B\\", "C*"},           {"DIR\\", "DIR\\", ""},
    };
    for (const auto& c : cases) {
        std::string_view dir, name;
        plat_dos_split_name(c[0], dir, name);
        EXPECT_EQ(dir, c[1]) << c[0];
        EXPECT_EQ(name, c[2]) << c[0];
    }
}

// A directory of 50,000 names in lower case, opened by upper-case names: the
// exact try misses every time, and the listing must be read only once.
TEST(DosResolver, ListsADirectoryOnceForManyLookups) {
    constexpr int COUNT = 50000;
    std::set<std::string> disk;
    for (int i = 0; i < COUNT; ++i)
        disk.insert("src/p" + std::to_string(i) + ".zel");
    disk.insert("src");
    int listings = 0;
    int stats = 0;
    DosResolver r(
        '/',
        [&](const std::string& p) {
            ++stats;
            return disk.count(p) != 0;
        },
        [&](const std::string& dir) -> std::optional<std::vector<std::string>> {
            ++listings;
            std::vector<std::string> names;
            for (const std::string& p : disk)
                if (dir.empty() ? p.find('/') == std::string::npos : p.rfind(dir + "/", 0) == 0)
                    names.push_back(dir.empty() ? p : p.substr(dir.size() + 1));
            return names;
        });
    for (int i = 0; i < COUNT; ++i) {
        auto found = r.resolve("SRC\\P" + std::to_string(i) + ".ZEL");
        ASSERT_TRUE(found);
        ASSERT_EQ(*found, "src/p" + std::to_string(i) + ".zel");
    }
    EXPECT_EQ(listings, 2);  // the current directory and src
    // A caller that has found the exact spelling missing asks nothing more.
    const int asked = stats;
    EXPECT_EQ(r.resolve_inexact("SRC\\P7.ZEL").value_or(""), "src/p7.zel");
    EXPECT_FALSE(r.resolve_inexact("SRC\\NONE.ZEL"));
    EXPECT_FALSE(r.resolve_inexact("C:\\"));
    EXPECT_EQ(stats, asked);

    // A file created behind the cache is seen once its directory is
    // invalidated, as the hosts do when they create a file.
    disk.insert("src/New.zel");
    EXPECT_FALSE(r.resolve("SRC\\NEW.ZEL"));
    r.invalidate(r.parent_of("src/New.zel"));
    EXPECT_EQ(r.resolve("SRC\\NEW.ZEL").value_or(""), "src/New.zel");
    EXPECT_EQ(listings, 3);

    // Refreshing one entry keeps the listing: a file created in another
    // case is found under its first name in name order, and once deleted
    // the other spelling again; the directory is not listed again.
    disk.insert("src/new.ZEL");
    r.refresh("src/new.ZEL");
    EXPECT_EQ(r.resolve("SRC\\NEW.ZEL").value_or(""), "src/New.zel");
    disk.insert("src/NEW.zel");
    r.refresh("src/NEW.zel");
    EXPECT_EQ(r.resolve("SRC\\NEW.ZEL").value_or(""), "src/NEW.zel");
    disk.erase("src/NEW.zel");
    r.refresh("src/NEW.zel");
    EXPECT_EQ(r.resolve("SRC\\NEW.ZEL").value_or(""), "src/New.zel");
    disk.erase("src/New.zel");
    r.refresh("src/New.zel");
    r.refresh("src/none.zel");  // neither there nor listed: nothing changes
    EXPECT_EQ(r.resolve("SRC\\NEW.ZEL").value_or(""), "src/new.ZEL");
    EXPECT_EQ(listings, 3);
}

// The exact spelling, which the host opens before it resolves a path.
TEST(DosResolver, ExactPathJoinsTheComponentsAsGiven) {
    DosResolver r(
        '/', [](const std::string&) { return false; },
        [](const std::string&) -> std::optional<std::vector<std::string>> { return {}; });
    EXPECT_EQ(r.exact_path("Src\\p1.Zel").value_or("?"), "Src/p1.Zel");
    EXPECT_EQ(r.exact_path("C:\\A\\\\B").value_or("?"), "/A/B");
    EXPECT_EQ(r.exact_path("..\\X").value_or("?"), "../X");
    EXPECT_FALSE(r.exact_path("C:\\"));
    EXPECT_FALSE(r.exact_path(""));
}

TEST(DosResolver, CreateKeepsTheGivenNameAndReportsACaseVariant) {
    std::set<std::string> disk = {"build", "build/out.p00", "Build2"};
    DosResolver r(
        '/', [&](const std::string& p) { return disk.count(p) != 0 || p.empty(); },
        [&](const std::string& dir) -> std::optional<std::vector<std::string>> {
            std::vector<std::string> names;
            for (const std::string& p : disk) {
                std::size_t slash = p.rfind('/');
                std::string parent = slash == std::string::npos ? "" : p.substr(0, slash);
                if (parent == dir)
                    names.push_back(slash == std::string::npos ? p : p.substr(slash + 1));
            }
            return names;
        });
    std::string variant;
    EXPECT_EQ(r.resolve_for_create("BUILD\\OUT.P00", &variant).value_or(""), "build/OUT.P00");
    EXPECT_EQ(variant, "build/out.p00");
    EXPECT_EQ(r.resolve_for_create("BUILD\\OUT.P01", &variant).value_or(""), "build/OUT.P01");
    EXPECT_EQ(variant, "");
    EXPECT_EQ(r.resolve_for_create("build/out.p00", &variant).value_or(""), "build/out.p00");
    EXPECT_EQ(variant, "");
    EXPECT_EQ(r.resolve_for_create("NEW.POP", &variant).value_or(""), "NEW.POP");
    EXPECT_FALSE(r.resolve_for_create("MISSING\\X.P00", &variant));
    EXPECT_FALSE(r.resolve_for_create("BUILD\\", &variant));
}

}  // namespace
}  // namespace zs
