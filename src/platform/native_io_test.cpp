// The console and file buffering of the native hosts, over raw writes that
// are recorded (and fail when told to).
#include "platform/native_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zs {
namespace {

TEST(ConsoleBuffers, InterleaveAsWrittenAndDropAFailedStream) {
    std::vector<std::string> written;  // "O:" or "E:" and the bytes of each raw write
    bool fail_out = false;
    ConsoleBuffers console([&](ConsoleStream stream, std::string_view bytes) {
        const bool out = stream == ConsoleStream::Out;
        written.push_back((out ? "O:" : "E:") + std::string(bytes));
        return !(out && fail_out);
    });
    console.write(ConsoleStream::Out, "a\n", false);
    console.write(ConsoleStream::Out, "b", false);
    EXPECT_TRUE(written.empty()) << "buffered";
    console.write(ConsoleStream::Err, "e\n", true);
    EXPECT_EQ(written, (std::vector<std::string>{"O:a\nb", "E:e\n"}))
        << "the other stream first; a terminal's line at once";
    console.write(ConsoleStream::Out, std::string(16383, 'x'), false);
    EXPECT_EQ(written.size(), 2u);
    console.write(ConsoleStream::Out, "y", false);
    EXPECT_EQ(written.size(), 3u) << "a full buffer is written out";

    fail_out = true;
    console.write(ConsoleStream::Out, "lost", false);
    console.flush();
    EXPECT_TRUE(console.failed(ConsoleStream::Out));
    console.write(ConsoleStream::Out, "also lost", false);
    console.write(ConsoleStream::Err, "kept", false);
    console.flush();
    EXPECT_EQ(written.back(), "E:kept");
    EXPECT_EQ(written[written.size() - 2], "O:lost") << "no write after the failed one";
    EXPECT_FALSE(console.failed(ConsoleStream::Err));
}

// Records what reaches the file; fails every write from `fail_from` on.
struct RecordedFile : StagedOutputFile {
    bool raw_write(std::string_view bytes) override {
        if (bytes.size() >= fail_from)
            return false;
        disk += bytes;
        ++writes;
        return true;
    }
    bool commit(bool written) override {
        committed.push_back(written);
        return written;
    }
    std::size_t fail_from = std::string::npos;
    std::string disk;
    int writes = 0;
    std::vector<bool> committed;
};

TEST(StagedOutputFile, WritesLargePiecesAndCommitsOnlyWhatWasWritten) {
    RecordedFile good;
    EXPECT_TRUE(good.write("head "));
    EXPECT_TRUE(good.write(std::string(70000, 'x')));
    EXPECT_EQ(good.writes, 1) << "a full buffer goes out whole";
    EXPECT_TRUE(good.write("tail"));
    EXPECT_TRUE(good.close());
    EXPECT_EQ(good.disk, "head " + std::string(70000, 'x') + "tail");
    EXPECT_EQ(good.committed, std::vector<bool>{true});
    EXPECT_FALSE(good.write("late"));
    EXPECT_FALSE(good.close()) << "closed once";

    RecordedFile bad;
    bad.fail_from = 1;
    EXPECT_FALSE(bad.write(std::string(70000, 'x')));
    bad.fail_from = std::string::npos;
    EXPECT_FALSE(bad.write("more")) << "every later write fails too";
    EXPECT_FALSE(bad.close());
    EXPECT_EQ(bad.committed, std::vector<bool>{false});
    EXPECT_EQ(bad.disk, "");
}

}  // namespace
}  // namespace zs
