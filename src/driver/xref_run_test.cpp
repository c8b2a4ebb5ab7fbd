// The cross-reference data and the call graph of whole runs on the
// in-memory host: which declarations reach each use, and what the graph
// sets apart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/session.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

// MAIN: and A: both declare G%, so B:'s use is reached by both (error 29 on
// the walk: the files are written all the same); C: is never reached and
// declares G% for D:; E: calls itself.
void add_program(FakeHost& fake) {
    fake.add_file("P.OLL", "MAIN.ZEL\r\nA.ZEL\r\nB.ZEL\r\nC.ZEL\r\nD.ZEL\r\nE.ZEL\r\n");
    fake.add_file("MAIN.ZEL", "MAIN:\r\nGLOBAL G%\r\nA:\r\nE:\r\n");
    fake.add_file("A.ZEL", "A:\r\nGLOBAL G%\r\nB:\r\n");
    fake.add_file("B.ZEL", "B:\r\nPRINT G%\r\n");
    fake.add_file("C.ZEL", "C:\r\nGLOBAL G%\r\nD:\r\n");
    fake.add_file("D.ZEL", "D:\r\nPRINT G%\r\n");
    fake.add_file("E.ZEL", "E:\r\nE:\r\n");
}

TEST(XrefRun, DeclarationsReachUsesAlongCallsWhateverTheStart) {
    FakeHost fake;
    add_program(fake);
    const char* argv[] = {"zelscan", "P", "-rMAIN", "--xref=x.json", "--graph=g.dot"};
    Session session(fake);
    EXPECT_EQ(drv_run(session, 5, argv), 2);
    const nlohmann::json x = nlohmann::json::parse(fake.file_bytes("x.json").value_or("null"));
    std::vector<std::string> uses;
    for (const auto& u : x["global_uses"])
        uses.push_back(u["procedure"].get<std::string>() + " " + u["declared_by"].dump());
    EXPECT_EQ(uses, (std::vector<std::string>{R"(B: ["MAIN:","A:"])", R"(D: ["C:"])"}));
    EXPECT_EQ(x["procedures"][3]["name"], "C:");
    EXPECT_EQ(x["procedures"][3]["reached"], false);
    EXPECT_EQ(x["procedures"][1]["globals"][0]["discarded"], true);

    const std::string dot = fake.file_bytes("g.dot").value_or("");
    EXPECT_NE(dot.find("\"E:\" -> \"E:\" [label=\"E.ZEL:2\", color=red, style=dashed];"),
              std::string::npos)
        << dot;
    EXPECT_NE(dot.find("\"MAIN:\" -> \"A:\" [label=\"MAIN.ZEL:3\"];"), std::string::npos);
    EXPECT_NE(dot.find("\"C:\" [label=\"C:\\nC.ZEL\", style=dashed"), std::string::npos);
    EXPECT_NE(dot.find("\"MAIN:\" [label=\"MAIN:\\nMAIN.ZEL\", peripheries=2];"),
              std::string::npos);
}

TEST(XrefRun, NothingIsWrittenWhenAnEarlierPhaseStops) {
    FakeHost fake;
    add_program(fake);
    fake.add_file("B.ZEL", "B:\r\nPRINT NOWHERE%\r\n");
    const char* argv[] = {"zelscan", "P", "-rMAIN", "--xref=x.json", "--graph=g.dot"};
    Session session(fake);
    EXPECT_EQ(drv_run(session, 5, argv), 2);
    EXPECT_FALSE(fake.file_bytes("x.json").has_value());
    EXPECT_FALSE(fake.file_bytes("g.dot").has_value());
}

}  // namespace
}  // namespace zs
