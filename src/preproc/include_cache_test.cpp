// The header cache: a run of files read one after another, each by its own
// preprocessor, gives the same lines, messages and macros with the cache as
// without it; the cache replays a header only where nothing but its macros
// could be seen, and never where the state it is keyed on differs.
#include "preproc/include_cache.h"

#include <algorithm>
#include <cctype>

#include "preproc/preproc_fixture.h"

namespace zs::pp_test {
namespace {

// Expands the macros the headers below define, then defines CC as AA,
// which is circular only when AA still leads to CC (the names definitions
// have named, restored with the macros).
const char* const PROBE =
    "PRINT MAX TWICE(2) AA OPT_ON NAMED\n"
    "#ifdef BIG\nPRINT BIG\n#endif\n"
    "#define CC AA\nPRINT CC\n";

const char* const DEFS =
    "/* shared */\n#ifndef DEFS_H\n#define DEFS_H\n#define MAX 100\n"
    "#define TWICE(a) ((a)*2)\n#define AA BB\n#define BB CC\n"
    "#ifdef OPT\n#define OPT_ON 1\n#endif\n#if MAX > 50\n#define BIG 1\n"
    "#endif\nREM a remark\n\n#endif\n";

class IncludeCacheTest : public PpTest {
  protected:
    // Reads the files in turn, each with the given -D list; every message
    // and source line of every file, in order.
    Lines read_all(const std::vector<std::string>& files, PpIncludeCache* cache,
                   const std::vector<std::vector<std::string>>& file_defines = {}) {
        Lines all;
        for (std::size_t i = 0; i < files.size(); ++i) {
            defines = i < file_defines.size() ? file_defines[i] : std::vector<std::string>{};
            options_.include_cache = cache;
            open_file(files[i]);
            for (std::string& line : read_source())
                sink_.lines.push_back(std::move(line));
            reader_.close();
        }
        all.swap(sink_.lines);
        return all;
    }

    // The transcript with a cache equals the one without; the replays made.
    std::size_t same_with_cache(const std::vector<std::string>& files,
                                const std::vector<std::vector<std::string>>& file_defines = {}) {
        const Lines plain = read_all(files, nullptr, file_defines);
        PpIncludeCache cache;
        const Lines cached = read_all(files, &cache, file_defines);
        EXPECT_EQ(cached, plain);
        return cache.hits();
    }
};

TEST_F(IncludeCacheTest, ASharedHeaderIsReplayedWithItsMacros) {
    file("DEFS.H", DEFS);
    const std::string body = std::string("#include \"DEFS.H\"\n") + PROBE;
    for (const char* name : {"A.ZEL", "B.ZEL", "C.ZEL"})
        file(name, std::string(name) + ":\n" + body);
    EXPECT_EQ(same_with_cache({"A.ZEL", "B.ZEL", "C.ZEL"}), 2u);
    // What the replay must give: the macros expand, the level the header
    // tested is right, and the circular definition is still refused (its
    // refusal ends the file's reading, as it does without the cache).
    PpIncludeCache cache;
    sink_.opened.clear();
    EXPECT_EQ(
        read_all({"A.ZEL", "B.ZEL"}, &cache),
        (Lines{"2 A.ZEL 7: Definition of 'CC' is circular - definition ignored",
               "A.ZEL 1: A.ZEL:", "A.ZEL 3: PRINT 100 ((2)*2) CC OPT_ON NAMED", "A.ZEL 5: PRINT 1",
               "2 B.ZEL 7: Definition of 'CC' is circular - definition ignored", "B.ZEL 1: B.ZEL:",
               "B.ZEL 3: PRINT 100 ((2)*2) CC OPT_ON NAMED", "B.ZEL 5: PRINT 1"}));
    EXPECT_EQ(cache.hits(), 1u);
    // A replayed header is still opened, and the client told of it.
    EXPECT_EQ(sink_.opened, (Lines{"A.ZEL", "DEFS.H", "B.ZEL", "DEFS.H"}));
}

// With the cache or without, the same reading; the replays expected. Each
// case reads three files that include one header after the same text.
struct HeaderCase {
    const char* what;
    const char* header;
    const char* before;  // every file's text between its first line and the include
    std::size_t hits;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.what;
}

class IncludeCacheCases : public IncludeCacheTest,
                          public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(IncludeCacheCases, SameAsWithoutTheCache) {
    const HeaderCase& c = GetParam();
    file("DEFS.H", c.header);
    file("SUB.H", "#define NAMED 7\n");
    for (const char* name : {"A.ZEL", "B.ZEL", "C.ZEL"})
        file(name, std::string(name) + ":\n" + c.before + "#include \"DEFS.H\"\n" + PROBE);
    EXPECT_EQ(same_with_cache({"A.ZEL", "B.ZEL", "C.ZEL"}), c.hits) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, IncludeCacheCases,
    ::testing::Values(
        HeaderCase{"plain definitions", DEFS, "", 2},
        HeaderCase{"a macro defined before the include", DEFS, "#define MAX 1\n", 0},
        HeaderCase{"a macro undefined before the include", DEFS, "#undef AA\n", 0},
        HeaderCase{"the include inside a level", DEFS, "#if 1\n", 0},
        HeaderCase{"the include in an open comment", DEFS, "/* open\n", 0},
        HeaderCase{"a header that includes another", "#include \"SUB.H\"\n#define MAX 3\n", "", 0},
        HeaderCase{"a header with a message", "#define MAX 1\n#define MAX 2\n", "", 0},
        HeaderCase{"a header with a source line", "#define MAX 1\nPRINT MAX\n", "", 0},
        HeaderCase{"a header with an unknown directive", "#pragma once\n#define MAX 1\n", "", 0},
        HeaderCase{"a header with a zelscan comment", "REM zelscan: off 100\n#define MAX 1\n", "",
                   0},
        HeaderCase{"a header leaving a level open", "#if 1\n#define MAX 1\n", "", 0},
        HeaderCase{"a header closing a level it did not open", "#define MAX 1\n#endif\n",
                   "#ifdef NOTHING\n#else\n", 0},
        HeaderCase{"a header leaving a comment open", "#define MAX 1\n/* open\n", "", 0},
        HeaderCase{"a header ending in a continued line", "#define MAX 1\n#define AA 2 \\\n", "",
                   0},
        HeaderCase{"a header that undefines", "#undef _ZELSCAN\n#define MAX 1\n", "", 2},
        HeaderCase{"an empty header", "", "", 2}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST_F(IncludeCacheTest, DifferentOptionsAreDifferentKeys) {
    file("DEFS.H", DEFS);
    for (const char* name : {"A.ZEL", "B.ZEL", "C.ZEL", "D.ZEL"})
        file(name, std::string(name) + ":\n#include \"DEFS.H\"\n" + PROBE);
    // -DOPT twice, then none, then -DMAX=3: only the second finds a
    // reading made with its own options (the header's entry is replaced by
    // each new reading of it).
    EXPECT_EQ(
        same_with_cache({"A.ZEL", "B.ZEL", "C.ZEL", "D.ZEL"}, {{"OPT"}, {"OPT"}, {}, {"MAX=3"}}),
        1u);
}

TEST_F(IncludeCacheTest, AHeaderWhoseTextChangedIsReadAgain) {
    file("DEFS.H", DEFS);
    for (const char* name : {"A.ZEL", "B.ZEL", "C.ZEL"})
        file(name, std::string(name) + ":\n#include \"DEFS.H\"\n" + PROBE);
    PpIncludeCache cache;
    read_all({"A.ZEL"}, &cache);
    file("DEFS.H", "#define MAX 5\n");
    EXPECT_EQ(read_all({"B.ZEL", "C.ZEL"}, &cache),
              (Lines{"B.ZEL 1: B.ZEL:", "B.ZEL 3: PRINT 5 TWICE(2) AA OPT_ON NAMED",
                     "B.ZEL 8: PRINT AA", "C.ZEL 1: C.ZEL:",
                     "C.ZEL 3: PRINT 5 TWICE(2) AA OPT_ON NAMED", "C.ZEL 8: PRINT AA"}));
    EXPECT_EQ(cache.hits(), 1u);  // C.ZEL, from B.ZEL's reading of the new text
}

TEST_F(IncludeCacheTest, AHeaderThatFailsIsNeverReplayed) {
    file("DEFS.H", DEFS);
    for (const char* name : {"A.ZEL", "B.ZEL"})
        file(name, std::string(name) + ":\n#include \"DEFS.H\"\n" + PROBE);
    host_.fail_close.insert("DEFS.H");
    EXPECT_EQ(same_with_cache({"A.ZEL", "B.ZEL"}), 0u);
    host_.fail_close.clear();
    host_.fail_read.insert("DEFS.H");
    EXPECT_EQ(same_with_cache({"A.ZEL", "B.ZEL"}), 0u);
}

// The record a closed file leaves is taken over by the next file as a new
// one: nothing the first defined, left open or searched carries over.
TEST_F(IncludeCacheTest, TheNextFileStartsAfreshInTheRecordTakenOver) {
    include_paths = {"INC"};
    file("INC/X.H", "#define FROMX 1\n");
    file("A.ZEL", "A:\n#define X 1\n#include <X.H>\n#if 1\n/* open\n");
    file("B.ZEL", "B:\n#ifdef X\nPRINT X\n#endif\nPRINT FROMX\n#endif\n");
    PpIncludeCache cache;
    const Lines lines = read_all({"A.ZEL", "B.ZEL"}, &cache);
    EXPECT_EQ(read_all({"A.ZEL", "B.ZEL"}, nullptr), lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "B.ZEL 5: PRINT FROMX"), 1) << lines.back();
    EXPECT_FALSE(cache.has_room_for_spare());  // it holds the last record closed
}

TEST_F(IncludeCacheTest, TheLineReaderNeverReplays) {
    file("DEFS.H", DEFS);
    file("MAIN.ZEL", std::string("#include \"DEFS.H\"\n") + PROBE);
    PpIncludeCache cache;
    options_.include_cache = &cache;
    Lines first;
    for (int i = 0; i < 2; ++i) {
        open_file("MAIN.ZEL");
        ReadResult r = read_lines();
        if (i == 0)
            first = r.lines;
        else
            EXPECT_EQ(r.lines, first);
        reader_.close();
    }
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.hits(), 0u);
}

}  // namespace
}  // namespace zs::pp_test
