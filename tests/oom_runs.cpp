// Every allocation of the standard library may fail. This binary replaces
// the global operator new with one that can be told to throw std::bad_alloc
// at the N-th request from now, and walks N upwards over whole runs of
// zelscan and zelpp, each on a fresh in-memory host and session, until a run
// needs no failure. Every failure must end the run with the out-of-memory
// message of the phase it arose in (200, the preprocessor's -10109 or the
// flag parser's -10012) as the last thing on the console, and status 2;
// never a crash, an uncaught exception or a success; and once the session
// is gone the host must hold no heap block (the sanitizer build checks the
// rest of the heap for leaks). The one exception: a request the standard
// library makes without throwing (std::nothrow, as the temporary buffer of
// a stable sort) may fail quietly, and then the run must give exactly the
// result of a run where nothing failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/session.h"
#include "driver/zelpp.h"
#include "platform/fake_host.h"

namespace {

// Requests left before the failing one; 0 when none is to fail. Counted
// only while a run is armed, so that the test framework's own allocations
// are never failed.
long countdown = 0;
bool armed = false;
long counted = 0;

void* allocate(std::size_t size) {
    if (armed) {
        ++counted;
        if (countdown > 0 && --countdown == 0)
            throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// The forms that give null instead of throwing fail at the same count (the
// sanitizers' own would pair badly with the delete below).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace zs {
namespace {

// A program that takes a run through every phase: a list with a flag line
// and an include, sources with macros, a conditional and an include, an
// extension file, and all three reports. One source's path is long enough
// that copying it asks for memory.
void add_program(FakeHost& fake) {
    fake.add_file("PROG.OLL", "ZS: -p+\r\n#include \"MORE.LST\"\r\nMAIN.ZEL\r\n");
    fake.add_file("MORE.LST", "SOURCES\\ROUTINES\\SUB.ZEL\r\n");
    fake.add_file("DEFS.H", "#define TWICE(x) ((x)+(x))\r\nGLOBAL G%\r\n");
    fake.add_file("MAIN.ZEL",
                  "MAIN:\r\n#include \"DEFS.H\"\r\n#ifdef _ZELSCAN\r\nG%=TWICE(2)\r\n#endif\r\n"
                  "SUB:(G%)\r\nBEEP:(1)\r\n");
    fake.add_file("SOURCES/ROUTINES/SUB.ZEL", "SUB:(A%)\r\nLOCAL X\r\nX=A%*2\r\nPRINT X,G%\r\n");
    fake.add_file("EXT.LEX", "BEEP:(A%)\r\n");
}

const std::vector<const char*> ZELSCAN_ARGS = {"zelscan", "PROG",  "-rMAIN",  "-o+",
                                               "-bOUT",   "-lEXT", "-DONE=1", "-tdk"};
// The same run with its findings also in a file beside the console, which
// is finished and closed after the phases.
const std::vector<const char*> FINDINGS_FILE_ARGS = {
    "zelscan", "PROG", "-rMAIN", "-o+", "-lEXT", "--format=gcc", "--output-file=f.txt"};
const std::vector<const char*> ZELPP_ARGS = {"zelpp", "MAIN.ZEL", "-DY=2", "-n"};

struct Outcome {
    int status = -1;
    std::string console;
    std::map<std::string, std::string> files;
    long live_blocks = 0;
    long requests = 0;
};

// One run with the `fail_at`-th request of operator new failing (0: none).
Outcome run(const std::vector<const char*>& args, long fail_at) {
    FakeHost fake;
    add_program(fake);
    Outcome outcome;
    countdown = fail_at;
    counted = 0;
    armed = true;
    {
        Session session(fake);
        EXPECT_EQ(counted, 0) << "a session is made without the heap";
        const int argc = static_cast<int>(args.size());
        outcome.status = args[0] == std::string("zelpp") ? drv_zelpp(session, argc, args.data())
                                                         : drv_run(session, argc, args.data());
    }
    armed = false;
    outcome.requests = counted;
    outcome.console = fake.console;
    for (const std::string& name : fake.file_names())
        outcome.files[name] = fake.file_bytes(name).value_or("");
    outcome.live_blocks = fake.live_blocks();
    return outcome;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const char* const NO_MEMORY_ENDINGS[] = {
    "Insufficent memory to continue\n\n",
    "Insufficent memory to run pre-processor\n\n",
    "Not enough memory to parse command line\n\n",
};

// Walks the failing request from the first until a run gets through; gives
// how often each ending was seen.
std::vector<int> walk(const std::vector<const char*>& args) {
    std::vector<int> seen(std::size(NO_MEMORY_ENDINGS), 0);
    int absorbed = 0;
    const Outcome clean = run(args, 0);
    EXPECT_EQ(clean.status, 0) << clean.console;
    EXPECT_GT(clean.requests, 20);
    for (long n = 1; n <= clean.requests; ++n) {
        const Outcome o = run(args, n);
        SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(clean.requests));
        if (o.status == 0 && o.console == clean.console && o.files == clean.files &&
            o.live_blocks == 0) {
            ++absorbed;
            continue;
        }
        EXPECT_EQ(o.status, 2) << o.console;
        EXPECT_EQ(o.live_blocks, 0);
        bool known = false;
        for (std::size_t i = 0; i < std::size(NO_MEMORY_ENDINGS); ++i) {
            if (ends_with(o.console, NO_MEMORY_ENDINGS[i])) {
                ++seen[i];
                known = true;
            }
        }
        EXPECT_TRUE(known) << o.console;
        if (o.status != 2 || !known || o.live_blocks != 0)
            break;  // one report of a fault is enough
    }
    EXPECT_LT(absorbed, clean.requests / 4) << "most failures must show";
    return seen;
}

TEST(OutOfMemory, EveryFailedRequestOfAWholeRunEndsWithItsPhasesMessage) {
    const std::vector<int> seen = walk(ZELSCAN_ARGS);
    EXPECT_GT(seen[0], 0) << "error 200 from the checking phases";
    EXPECT_GT(seen[1], 0) << "-10109 from inside the preprocessor";
    EXPECT_GT(seen[2], 0) << "-10012 from the flag parser";
}

TEST(OutOfMemory, EveryFailedRequestOfARunWithAFindingsFileEndsWithItsPhasesMessage) {
    const std::vector<int> seen = walk(FINDINGS_FILE_ARGS);
    EXPECT_GT(seen[0], 0) << "error 200, also while the file is finished";
}

TEST(OutOfMemory, EveryFailedRequestOfZelppEndsWithItsPhasesMessage) {
    const std::vector<int> seen = walk(ZELPP_ARGS);
    EXPECT_GT(seen[1], 0) << "-10109 from inside the preprocessor";
}

}  // namespace
}  // namespace zs
