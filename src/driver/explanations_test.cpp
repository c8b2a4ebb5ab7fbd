// The explanations against the program itself: every code of the three
// tables has one, and each example is run as a program, Wrong giving its
// code and Right not.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/message_code.h"
#include "driver/driver.h"
#include "driver/session.h"
#include "finding_collector.h"
#include "platform/fake_host.h"
#include "reports/message_catalog.h"

namespace zs {
namespace {

// The codes of the findings of a run over an example: its files (MAIN.ZEL
// first, "== NAME" before each further one), the .ZEL ones in an OLL list.
std::vector<int> codes_of_example(const std::string& example, const std::string& flags) {
    FakeHost fake;
    std::string list, name = "MAIN.ZEL", text;
    auto flush = [&] {
        fake.add_file(name, text);
        if (name.size() > 4 && name.substr(name.size() - 4) == ".ZEL")
            list += name + "\r\n";
        text.clear();
    };
    std::istringstream lines(example);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("== ", 0) == 0) {
            flush();
            name = line.substr(3);
        } else {
            text += line + "\r\n";
        }
    }
    flush();
    fake.add_file("T.OLL", list);
    std::vector<std::string> words{"zelscan", "T", "-rMAIN"};
    std::istringstream more(flags);
    for (std::string w; more >> w;)
        words.push_back(w);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    FindingCollector collector;
    Session session(fake);
    session.diag.set_sink(&collector);
    drv_run(session, static_cast<int>(argv.size()), argv.data());
    std::vector<int> codes;
    for (const Finding& f : collector.findings)
        codes.push_back(f.code);
    return codes;
}

bool holds(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST(Explanations, EveryCodeHasOneAndEveryExampleShowsIt) {
    int examples = 0;
    for (const CatalogEntry& entry : msg_catalog()) {
        const std::optional<Explanation> x = msg_explanation(entry.code_text);
        ASSERT_TRUE(x.has_value()) << "no explanation (or a malformed one) for " << entry.code_text;
        EXPECT_FALSE(x->meaning.empty() || x->why.empty() || x->silence.empty()) << entry.code_text;
        if (x->wrong.empty())
            continue;
        ++examples;
        EXPECT_TRUE(holds(codes_of_example(x->wrong, x->run), entry.code))
            << entry.code_text << ": the wrong example does not give it";
        EXPECT_FALSE(holds(codes_of_example(x->right, x->run), entry.code))
            << entry.code_text << ": the right example gives it";
    }
    EXPECT_GT(examples, 0);
}

TEST(Explanations, EveryFileNamesACodeOfTheTables) {
    for (const EmbeddedExplanation* row = embedded_explanations; row->code != nullptr; ++row) {
        const std::optional<int> code = msg_code_parse(row->code);
        EXPECT_TRUE(code && msg_catalog_find(*code)) << row->code << " is no message code";
    }
}

}  // namespace
}  // namespace zs
