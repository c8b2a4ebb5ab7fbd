// What the test host adds to the file rules (which host_test.cpp checks on
// both hosts): failing heap blocks, the logs and the failure sets, read-only
// files, a failing standard output and streams that say they are terminals.
#include "platform/fake_host.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(FakeHost, FailsExactlyTheChosenAllocation) {
    FakeHost fake;
    void* a = fake.allocate(8);
    ASSERT_NE(a, nullptr);
    fake.fail_allocation_at(3);
    void* b = fake.allocate(8);
    void* c = fake.allocate(8);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(fake.allocate(8), nullptr) << "the third from now fails";
    void* d = fake.allocate(8);
    EXPECT_NE(d, nullptr) << "and only that one";
    EXPECT_EQ(fake.live_blocks(), 4);
    EXPECT_EQ(fake.allocations(), 5);
    for (void* p : {a, b, c, d})
        fake.release(p);
    EXPECT_EQ(fake.live_blocks(), 0);

    fake.fail_allocation_at(1);
    fake.fail_allocation_at(0);
    void* e = fake.allocate(1);
    EXPECT_NE(e, nullptr) << "0 cancels a pending failure";
    fake.release_if(e);
    fake.release_if(nullptr);
    EXPECT_EQ(fake.live_blocks(), 0) << "release_if releases a block and passes over null";
}

TEST(FakeHost, CapturesConsoleEnvironmentAndClock) {
    FakeHost fake;
    fake.write_out("a");
    fake.write_err("b");
    fake.write_out("c\n");
    EXPECT_EQ(fake.out, "ac\n");
    EXPECT_EQ(fake.err, "b");
    EXPECT_EQ(fake.console, "abc\n");
    fake.env["ZS"] = "-w-";
    EXPECT_EQ(fake.get_env("ZS").value_or("unset"), "-w-");
    EXPECT_FALSE(fake.get_env("zs")) << "environment names keep their case";
    fake.clock = {24, 12, 2026, 9, 5};
    DateTime t = fake.now();
    EXPECT_EQ(t.day * 1000000 + t.month * 10000 + t.year, 24122026);
    EXPECT_EQ(t.hour * 100 + t.minute, 905);
}

TEST(FakeHost, LogsPathsAsGivenAndFailsOnRequest) {
    FakeHost fake;
    fake.add_file("SRC\\MAIN.ZEL", "A\r\n");
    fake.add_file("OUT.P00", "old");
    fake.fail_read.insert("src/main.zel");
    fake.fail_close.insert("Out.P00");
    fake.fail_write.insert("NEW.POP");

    auto in = fake.open_read("Src\\Main.Zel");
    ASSERT_TRUE(in);
    char buffer[16];
    EXPECT_FALSE(in->read_line(buffer, sizeof buffer));
    EXPECT_TRUE(in->failed());
    EXPECT_FALSE(fake.open_read("MISSING.ZEL"));
    EXPECT_TRUE(fake.file_exists("src\\main.zel"));

    auto out = fake.open_write("out.p00");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->write("new"));
    EXPECT_FALSE(out->close());
    EXPECT_EQ(fake.file_bytes("OUT.P00").value_or("<none>"), "old")
        << "a failed file leaves the old";
    EXPECT_FALSE(fake.file_bytes("out.p00"));

    auto pop = fake.open_write("new.pop");
    ASSERT_TRUE(pop);
    EXPECT_FALSE(pop->write("x"));
    EXPECT_FALSE(pop->close());
    EXPECT_FALSE(fake.file_bytes("new.pop")) << "and no half file";

    EXPECT_FALSE(fake.delete_file("GONE.P01"));
    EXPECT_TRUE(fake.delete_file("OUT.P00"));
    EXPECT_EQ(fake.opened, (std::vector<std::string>{"Src\\Main.Zel", "MISSING.ZEL",
                                                     "src\\main.zel", "out.p00", "new.pop"}));
    EXPECT_EQ(fake.deleted, (std::vector<std::string>{"GONE.P01", "OUT.P00"}));
    EXPECT_EQ(fake.file_names(), (std::vector<std::string>{"SRC\\MAIN.ZEL"}));
}

TEST(FakeHost, AddedAttributesShowInSearches) {
    FakeHost fake;
    fake.add_file("P\\SYS.ZEL", "", ATTR_SYSTEM);
    fake.add_file("P\\.DOT.ZEL", "", ATTR_SYSTEM);
    fake.add_directory("P\\DIR.ZEL");
    auto found = fake.find_files("p\\*.zel");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, ".DOT.ZEL");
    EXPECT_EQ(found[0].attributes, ATTR_SYSTEM | ATTR_HIDDEN);
    EXPECT_EQ(found[1].name, "DIR.ZEL");
    EXPECT_EQ(found[1].attributes, ATTR_DIRECTORY);
    EXPECT_EQ(found[2].attributes, ATTR_SYSTEM);
}

TEST(FakeHost, ReadOnlyFilesAreNeitherReplacedNorDeletedInAnyCase) {
    FakeHost fake;
    fake.add_file("prog.pop", "old", ATTR_READ_ONLY);
    fake.add_file("FREE.POP", "old");
    EXPECT_FALSE(fake.open_write("PROG.POP"));
    EXPECT_FALSE(fake.open_write("prog.pop"));
    EXPECT_FALSE(fake.delete_file("Prog.Pop"));
    auto free = fake.open_write("free.pop");
    ASSERT_TRUE(free);
    EXPECT_TRUE(free->write("new"));
    EXPECT_TRUE(free->close());
    EXPECT_EQ(fake.file_names(), (std::vector<std::string>{"free.pop", "prog.pop"}));
    EXPECT_EQ(fake.file_bytes("prog.pop").value_or("<none>"), "old");
    EXPECT_EQ(fake.write_targets("PROG.POP"), std::vector<std::string>{"prog.pop"});
    EXPECT_EQ(fake.file_identity("prog.pop"), "prog.pop");
    EXPECT_EQ(fake.file_identity("PROG.POP"), "") << "host paths are exact";
}

TEST(FakeHost, StandardOutputCanFailAndStreamsCanBeTerminals) {
    FakeHost fake;
    fake.write_out("kept\n");
    EXPECT_TRUE(fake.flush_console());
    fake.fail_out = true;
    fake.write_out("lost\n");
    fake.write_err("error\n");
    EXPECT_FALSE(fake.flush_console());
    EXPECT_EQ(fake.out, "kept\n");
    EXPECT_EQ(fake.console, "kept\nerror\n");
    EXPECT_FALSE(fake.is_terminal(ConsoleStream::Out));
    fake.out_terminal = true;
    EXPECT_TRUE(fake.is_terminal(ConsoleStream::Out));
    EXPECT_FALSE(fake.is_terminal(ConsoleStream::Err));
}

TEST(FakeHost, ServesStandardInputALogAndViewsOfFolders) {
    FakeHost fake;
    fake.in = "abcde";
    char buffer[4];
    EXPECT_EQ(fake.read_in(buffer, 3), 3u);
    EXPECT_EQ(fake.read_in(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(fake.read_in(buffer, 4), 0u);

    fake.add_file("LOG.TXT", "old\n");
    auto log = fake.open_append("log.txt");
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->write("new\n"));
    EXPECT_EQ(fake.file_bytes("LOG.TXT"), "old\nnew\n") << "the file of another case, at once";
    EXPECT_TRUE(log->close());
    EXPECT_FALSE(log->write("late"));

    fake.folder = "/ws";
    fake.add_file("MAIN.ZEL", "here\r\n");
    fake.add_file("/other/MAIN.ZEL", "there\r\n");
    auto own = fake.open_folder("/ws");
    auto other = fake.open_folder("/other");
    char line[16];
    auto a = own->open_read("main.zel");
    auto b = other->open_read("main.zel");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->read_line(line, sizeof line));
    EXPECT_STREQ(line, "here\n");
    EXPECT_TRUE(b->read_line(line, sizeof line));
    EXPECT_STREQ(line, "there\n");
    EXPECT_EQ(b->host_path(), "/other/MAIN.ZEL");
    EXPECT_EQ(other->current_folder(), "/other");
    EXPECT_EQ(other->find_files("*.ZEL").size(), 1u);
}

}  // namespace
}  // namespace zs
