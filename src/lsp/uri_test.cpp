// File URIs and the paths they name.
#include "lsp/uri.h"

#include <gtest/gtest.h>

#include "reports/finding_formats.h"

namespace zs {
namespace {

TEST(Uri, NamesAbsolutePathsBothWays) {
    struct Case {
        const char* uri;
        const char* path;
    } cases[] = {
        {"file:///home/ann/stock/MAIN.ZEL", "/home/ann/stock/MAIN.ZEL"},
        {"file:///my%20src/a%23b%25.zel", "/my src/a#b%.zel"},
        {"file:///c:/SRC/A.ZEL", "c:/SRC/A.ZEL"},
        {"file:///%C3%A9t%C3%A9", "/\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lsp_path_of_uri(c.uri).value_or("<none>"), c.path) << c.uri;
        EXPECT_EQ(lsp_path_of_uri(fmt_uri_of_path(c.path)).value_or("<none>"), c.path);
    }
    EXPECT_EQ(fmt_uri_of_path("/my src/a#b.zel"), "file:///my%20src/a%23b.zel");
    EXPECT_EQ(fmt_uri_of_path("C:/SRC"), "file:///C:/SRC");
    EXPECT_EQ(lsp_path_of_uri("FILE://localhost/x?q#f").value_or("<none>"), "/x");
    EXPECT_EQ(lsp_path_of_uri("file:///c%3A/x").value_or("<none>"), "c:/x");
}

TEST(Uri, RefusesWhatNamesNoLocalFile) {
    for (const char* uri : {"untitled:Untitled-1", "http://host/x", "file://server/share/x",
                            "file:", "file:///bad%2", "file:///bad%zz", "file:///nul%00"})
        EXPECT_FALSE(lsp_path_of_uri(uri)) << uri;
}

}  // namespace
}  // namespace zs
