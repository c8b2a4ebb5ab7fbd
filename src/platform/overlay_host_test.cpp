// The editor's texts over a host's files: found by the disk's rules, the
// disk's files read through, and nothing of a check reaching the disk or
// the console.
#include "platform/overlay_host.h"

#include <gtest/gtest.h>

#include "platform/fake_host.h"

namespace zs {
namespace {

std::string text_of(Host& host, std::string_view path, std::string* host_path = nullptr) {
    auto file = host.open_read(path);
    if (!file)
        return "<none>";
    std::string text;
    char buffer[64];
    while (file->read_line(buffer, sizeof buffer))
        text += buffer;
    if (host_path != nullptr)
        *host_path = file->host_path();
    return file->failed() ? "<failed>" : text;
}

class OverlayHostTest : public ::testing::Test {
  protected:
    OverlayHostTest() {
        fake.folder = "/ws";
        fake.add_file("main.zel", "MAIN:\r\nDISK\r\n");
        fake.add_file("s/util.zel", "UTIL:\r\n");
        fake.add_file("s/old.zel", "OLD:\r\n");
    }
    FakeHost fake;
};

TEST_F(OverlayHostTest, TheEditorsTextStandsForTheFileFoundInAnyCase) {
    OverlayHost overlay(fake);
    overlay.put("/ws/main.zel", "MAIN:\r\nEDITED\r\n\x1A");
    std::string host_path;
    EXPECT_EQ(text_of(overlay, "MAIN.ZEL", &host_path), "MAIN:\nEDITED\n");
    EXPECT_EQ(host_path, "main.zel") << "the disk's host path";
    EXPECT_EQ(text_of(overlay, ".\\S\\..\\Main.Zel"), "MAIN:\nEDITED\n");
    EXPECT_EQ(text_of(overlay, "S\\UTIL.ZEL", &host_path), "UTIL:\n");
    EXPECT_EQ(host_path, "s/util.zel");
    EXPECT_EQ(text_of(overlay, "S\\UTIL.ZEL"), "UTIL:\n");
    ASSERT_EQ(overlay.read_files().size(), 2u) << "each file once";
    EXPECT_EQ(overlay.read_files()[0].host_path, "main.zel");
    EXPECT_EQ(*overlay.read_files()[1].text, "UTIL:\n");
}

TEST_F(OverlayHostTest, AFileOnlyTheEditorHasIsFoundByTheDisksRules) {
    OverlayHost overlay(fake);
    overlay.put("/ws/s/New.zel", "NEW:\n");
    overlay.put("/ws/s/NEW.ZEL", "EXACT:\n");
    overlay.put("/ws/s/Two.zel", "TWO:\n");
    std::string host_path;
    EXPECT_EQ(text_of(overlay, "S\\NEW.ZEL", &host_path), "EXACT:\n") << "the exact spelling";
    EXPECT_EQ(host_path, "s/NEW.ZEL");
    EXPECT_EQ(text_of(overlay, "s\\two.ZEL", &host_path), "TWO:\n") << "else any letter case";
    EXPECT_EQ(host_path, "s/Two.zel");
    EXPECT_EQ(text_of(overlay, "/ws/s/two.zel", &host_path), "TWO:\n");
    EXPECT_EQ(host_path, "/ws/s/Two.zel") << "absolute when named so";
    EXPECT_TRUE(overlay.file_exists("S\\TWO.ZEL"));
    EXPECT_FALSE(overlay.file_exists("TWO.ZEL"));
    std::vector<std::string> names;
    for (const DirEntry& e : overlay.find_files("S\\*.ZEL"))
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"NEW.ZEL", "OLD.ZEL", "TWO.ZEL", "UTIL.ZEL"}))
        << "one name of two that differ in case only, as a DOS folder has it";
    EXPECT_EQ(overlay.find_files("*.ZEL").size(), 1u) << "only the folder named";
}

TEST_F(OverlayHostTest, NothingReachesTheDiskOrTheConsole) {
    OverlayHost overlay(fake);
    auto report = overlay.open_write("MAIN.POP");
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->write("listing"));
    EXPECT_TRUE(report->close());
    EXPECT_FALSE(fake.file_bytes("MAIN.POP"));
    EXPECT_EQ(overlay.written(), std::vector<std::string>{"MAIN.POP"});
    EXPECT_TRUE(overlay.delete_file("S\\OLD.ZEL"));
    EXPECT_FALSE(overlay.delete_file("S\\GONE.ZEL"));
    EXPECT_TRUE(fake.file_bytes("s/old.zel"));
    overlay.write_out("banner\n");
    overlay.write_err("error\n");
    EXPECT_TRUE(overlay.flush_console());
    EXPECT_EQ(overlay.console(), "banner\nerror\n");
    EXPECT_EQ(fake.console, "");
    EXPECT_EQ(overlay.current_folder(), "/ws");
}

TEST_F(OverlayHostTest, TheDisksFailuresComeThrough) {
    fake.fail_read.insert("s/util.zel");
    fake.fail_close.insert("s/old.zel");
    OverlayHost overlay(fake);
    EXPECT_EQ(text_of(overlay, "S\\UTIL.ZEL"), "<failed>");
    auto old = overlay.open_read("S\\OLD.ZEL");
    ASSERT_TRUE(old);
    char buffer[16];
    EXPECT_TRUE(old->read_line(buffer, sizeof buffer));
    EXPECT_FALSE(old->close());
    EXPECT_TRUE(overlay.read_files().empty()) << "a failed file is not kept";
    EXPECT_EQ(text_of(overlay, "NONE.ZEL"), "<none>");
}

}  // namespace
}  // namespace zs
