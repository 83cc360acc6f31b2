// kqhost import and settle, run as a user runs them on the sample year.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "../host/temp_dir.h"

namespace kq {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  nlohmann::json json() const { return nlohmann::json::parse(out); }
};

class KqhostSettle : public ::testing::Test {
 protected:
  // kqhost with the test's database and working folder; standard error is
  // kept with standard output when errors is set.
  Outcome Run(const std::string& args, bool errors = false) {
    Outcome run;
    const std::string cmd = std::string(KQ_KQHOST_PATH) + " --db '" + (dir_ / "kq.db") + "' --work '" +
                            (dir_ / "work") + "' " + args + (errors ? " 2>&1" : "");
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.out.append(buf.data(), n);
    const int raw = pclose(p);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
  }
  nlohmann::json Json(const std::string& args) {
    Outcome o = Run("--json " + args);
    EXPECT_EQ(o.status, 0) << args << "\n" << o.out;
    return o.json();
  }
  std::string WyidOf(const std::string& nsrid) {
    for (const nlohmann::json& s : Json("settle list"))
      if (s["NSRID"] == nsrid) return s["WYID"];
    return "";
  }
  void File(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  test::TempDir dir_;
};

TEST_F(KqhostSettle, TheSampleYearFromCandidatesToDeletion) {
  ASSERT_EQ(Run("init --sample").status, 0);
  nlohmann::json candidates = Json("settle candidates");
  ASSERT_EQ(candidates.size(), 8u);  // the resident is not one
  EXPECT_EQ(candidates[1]["XM"], "김민준");

  nlohmann::json generated = Json("settle generate");
  EXPECT_EQ(generated["summaries"].size(), 8u);
  EXPECT_EQ(generated["report"]["text"], "共处理8条记录：成功8条。");
  // Nobody is left: the second generation writes nothing.
  nlohmann::json again = Json("settle generate");
  EXPECT_EQ(again["taxpayers"], 0);
  EXPECT_EQ(Json("settle list").size(), 8u);
  // By name, the apostrophe included, for the current month.
  nlohmann::json listed = Json("settle list --xm \"D'Arcy\" --from 201403 --to 201403");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["NSRID"], "N1005");
  EXPECT_EQ(listed[0]["XM"], "Jean-Luc D'Arcy");
  EXPECT_EQ(listed[0]["SBND"], "2013");

  const std::string soren = WyidOf("N1008");
  nlohmann::json shown = Json("settle show " + soren);
  ASSERT_EQ(shown["rows"].size(), 13u);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(shown["rows"][i]["XHBS"], std::to_string(i));
  EXPECT_EQ(shown["rows"][5]["MXSDYF"], "201306");
  EXPECT_EQ(shown["rows"][5]["YBTSE"], "300.00");  // withheld short
  EXPECT_EQ(shown["rows"][5].size(), 56u);          // every property of a row
  EXPECT_EQ(shown["XM"], "Søren Ødegaard");

  // An edit that breaks a rule is refused; a sound one is saved.
  Outcome refused = Run("settle set " + soren + " 201306 YZJSE=301", true);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("[YNSE] 6月【个人所得税清算表】"), std::string::npos) << refused.out;
  nlohmann::json set = Json("settle set " + soren + " 201306 YZJSE=300");
  EXPECT_EQ(set["report"]["text"], "共处理1条记录：成功1条。");
  EXPECT_EQ(set["row"]["YBTSE"], "0.00");
  EXPECT_EQ(Json("settle show " + soren)["rows"][5]["YZJSE"], "300.00");
  EXPECT_TRUE(Json("settle check " + soren)["passed"]);
  EXPECT_EQ(Json("settle months"), nlohmann::json::array({"2014年03月"}));

  nlohmann::json deleted = Json("settle delete " + soren);
  EXPECT_EQ(deleted["report"]["text"], "共处理1条记录：成功1条。");
  EXPECT_EQ(Json("settle list").size(), 7u);
  EXPECT_EQ(Json("settle candidates").size(), 1u);
}

TEST_F(KqhostSettle, ChosenTaxpayersAndTheOlderForm) {
  ASSERT_EQ(Run("init --sample").status, 0);
  nlohmann::json older = Json("settle generate --older --nsrid N1001 --nsrid N1006");
  ASSERT_EQ(older["summaries"].size(), 2u);
  EXPECT_EQ(older["summaries"][0]["XM"], "Alice O'Brien");
  // The older form takes the returns as they are, without computing.
  const std::string alice = WyidOf("N1001");
  EXPECT_EQ(Json("settle show " + alice)["rows"][0]["YNSE"], "4420.00");
  Outcome unknown = Run("settle generate --nsrid N9999", true);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.out.find("N9999"), std::string::npos);
  EXPECT_EQ(Run("settle show NOSUCH 2>/dev/null").status, 1);
  EXPECT_EQ(Run("settle bogus 2>/dev/null").status, 2);
  EXPECT_EQ(Run("settle set " + alice + " 201301 NOSUCH=1 2>/dev/null").status, 2);
}

TEST_F(KqhostSettle, ABadRowStoresNothingOfItsFile) {
  ASSERT_EQ(Run("init").status, 0);
  File("t.csv", "NSRID,XM,ZZLX,ZZHM,GJ\nN1,Ann,2,P1,840\nN2,Bob,2,P2,840\n");
  EXPECT_EQ(Json("import taxpayers '" + (dir_ / "t.csv") + "'")["stored"], 2);
  File("w.csv", "NSRID,SDYF,SRE\nN1,201301,100\nN1,201302,abc\nN2,201301,5\n");
  Outcome bad = Run("import wages '" + (dir_ / "w.csv") + "'", true);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("第3行，SRE"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("nothing of"), std::string::npos) << bad.out;
  File("w.csv", "NSRID,SDYF,SRE\nN1,201301,100\n");
  EXPECT_EQ(Json("import wages '" + (dir_ / "w.csv") + "'")["stored"], 1);
  EXPECT_EQ(Run("import salaries x.csv 2>/dev/null").status, 2);
}

TEST_F(KqhostSettle, TheDemoSettlesTheSampleYear) {
  Outcome demo = Run("--json demo --out '" + (dir_ / "demo") + "'");
  ASSERT_EQ(demo.status, 0) << demo.out;
  nlohmann::json j = demo.json();
  EXPECT_EQ(j["settlement"]["generate"]["summaries"].size(), 8u);
  EXPECT_EQ(j["settlement"]["set"]["report"]["text"], "共处理1条记录：成功1条。");
  EXPECT_TRUE(j["settlement"]["check"]["passed"]);
}

}  // namespace
}  // namespace kq
