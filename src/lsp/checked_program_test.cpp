// A checked program's files: the checker's lines mapped onto the editor's
// past lines of 511 characters and more, and the names of the files.
#include "lsp/checked_program.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(CheckedProgram, TheCheckersLinesStandWhereTheEditorShowsThem) {
    // Lines of 5, 511, 600 and 3 characters: the checker reads the second
    // as two lines (511, then its line end alone) and the third as two.
    const std::string text =
        "MAIN:\n" + std::string(511, 'a') + "\n" + std::string(600, 'b') + "\nEND";
    const CheckedFile file("/ws/MAIN.ZEL", "MAIN.ZEL", std::make_shared<const std::string>(text));
    EXPECT_EQ(file.line_count(), 4);
    const std::int32_t expected[] = {0, 1, 1, 2, 2, 3, 4, 5};
    for (std::int32_t checker = 1; checker <= 8; ++checker)
        EXPECT_EQ(file.editor_line(checker), expected[checker - 1]) << checker;
    EXPECT_EQ(file.line(3), "END");
    EXPECT_EQ(file.line(2).size(), 600u);
    EXPECT_EQ(file.line(4), "");

    const CheckedFile plain("/ws/A.ZEL", "A.ZEL", std::make_shared<const std::string>("A:\nB\n"));
    EXPECT_EQ(plain.editor_line(2), 1);
    EXPECT_EQ(plain.editor_line(9), 8);
    EXPECT_EQ(plain.line_count(), 3) << "the empty line after the last line end";
}

TEST(CheckedProgram, FilesAreKnownByPathAndByTheNameTheFindingsGive) {
    CheckedProgram program("/ws");
    auto text = std::make_shared<const std::string>("A:\n");
    program.add_file("s/../MAIN.ZEL", text);
    program.add_file("/ws/MAIN.ZEL", text);
    program.add_file("/lib/X.ZEH", text);
    ASSERT_EQ(program.files().size(), 2u) << "one file, however its path is spelt";
    EXPECT_EQ(program.file_named("MAIN.ZEL"), program.file_at("/ws/MAIN.ZEL"));
    EXPECT_EQ(program.file_named("/lib/X.ZEH")->path(), "/lib/X.ZEH");
    EXPECT_EQ(program.path_of("s/P.OLL"), "/ws/s/P.OLL");
    EXPECT_EQ(program.file_at("/ws/NONE.ZEL"), nullptr);
}

TEST(CheckedProgram, ADrivePathIsAbsoluteAndADriveRootAFolder) {
    EXPECT_EQ(CheckedProgram("C:/ws").path_of("C:/inc/X.INC"), "C:/inc/X.INC");
    EXPECT_EQ(CheckedProgram("C:/ws").path_of("s/P.OLL"), "C:/ws/s/P.OLL");
    EXPECT_EQ(CheckedProgram("C:/").path_of("P.OLL"), "C:/P.OLL");
    EXPECT_EQ(CheckedProgram("/").path_of("P.OLL"), "/P.OLL");
}

}  // namespace
}  // namespace zs
