// Every whole-program case run in this one process, each on its own
// in-memory host and session: first one after another, then all of them
// at once on several threads. Each run must give exactly the output,
// status and files its case expects, which shows that a run keeps all of
// its state in its session (one run cannot see another's settings, model,
// counters or listing) and that the in-memory host answers as the disk
// does for every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "case_files.h"
#include "driver/driver.h"
#include "driver/session.h"
#include "driver/zelpp.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

namespace fs = std::filesystem;

// One case on a fresh host and session.
cases::Outcome run_in_process(const cases::Case& c) {
    FakeHost fake;
    for (const auto& [rel, bytes] : c.inputs) {
        if (!rel.empty() && rel.back() == '/')
            fake.add_directory(rel.substr(0, rel.size() - 1));
        else
            fake.add_file(rel, bytes);
    }
    if (c.zs)
        fake.env["ZS"] = *c.zs;
    std::vector<const char*> argv;
    for (const std::string& w : c.words)
        argv.push_back(w.c_str());
    cases::Outcome outcome;
    {
        Session session(fake);
        const int argc = static_cast<int>(argv.size());
        outcome.status = c.words.front() == "zelpp" ? drv_zelpp(session, argc, argv.data())
                                                    : drv_run(session, argc, argv.data());
    }
    outcome.out = fake.out;
    outcome.err = fake.err;
    for (std::string name : fake.file_names()) {
        const std::string bytes = *fake.file_bytes(name);
        std::replace(name.begin(), name.end(), '\\', '/');
        outcome.files[name] = bytes;
    }
    if (fake.live_blocks() != 0)
        outcome.err += "[" + std::to_string(fake.live_blocks()) + " heap blocks left]";
    return outcome;
}

// On Windows without the cases that cannot mean the same there (their
// files may not even be readable), each named with its reason.
std::vector<cases::Case> all_cases() {
    std::vector<cases::Case> list;
    for (const std::string& name : cases::case_names(ZS_CASES_DIR)) {
#ifdef _WIN32
        if (const auto reason = cases::windows_skip(ZS_CASES_DIR, name)) {
            std::cout << "[ SKIPPED  ] case " << name << " (not on Windows: " << *reason << ")\n";
            continue;
        }
#endif
        list.push_back(cases::read_case(ZS_CASES_DIR, name));
    }
    return list;
}

// The problems of one run, each prefixed with its case's name.
std::vector<std::string> check(const cases::Case& c) {
    const cases::Outcome outcome = run_in_process(c);
    std::vector<std::string> problems = cases::compare(c, outcome);
    if (outcome.err.find("heap blocks left]") != std::string::npos)
        problems.push_back("heap blocks left once the session was gone");
    for (std::string& p : problems)
        p = c.name + ": " + p;
    return problems;
}

TEST(SessionRuns, EveryCaseOneAfterAnother) {
    const std::vector<cases::Case> list = all_cases();
    ASSERT_FALSE(list.empty());
    for (const cases::Case& c : list)
        for (const std::string& problem : check(c))
            ADD_FAILURE() << problem;
}

TEST(SessionRuns, EveryCaseOnSeveralThreadsAtOnce) {
    const std::vector<cases::Case> list = all_cases();
    ASSERT_FALSE(list.empty());
    const unsigned threads = std::max(4u, std::min(16u, std::thread::hardware_concurrency()));
    // Each case runs several times, so that runs of different cases overlap.
    constexpr int ROUNDS = 3;
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<std::string>> problems(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (std::size_t i; (i = next++) < list.size() * ROUNDS;) {
                for (std::string& p : check(list[i % list.size()]))
                    problems[t].push_back(std::move(p));
            }
        });
    }
    for (std::thread& th : pool)
        th.join();
    for (const auto& found : problems)
        for (const std::string& p : found)
            ADD_FAILURE() << p;
}

}  // namespace
}  // namespace zs
