// kqhost status against what the database holds: the sample year before
// and after generation, a row that breaks a rule, a declaration, a payment.
#include <gtest/gtest.h>

#include "kqhost_run.h"

namespace kq::test {
namespace {

class KqhostStatus : public KqhostTest {
 protected:
  void SetUp() override { ASSERT_EQ(Run("init --sample").status, 0); }
  // The figures the status must show, straight from the tables.
  void ExpectAsStored(const nlohmann::json& s) {
    EXPECT_EQ(s["month"], "201403");
    EXPECT_EQ(s["taxYear"], 2013);
    EXPECT_EQ(s["taxpayers"], std::stoi(SqlRow("SELECT COUNT(*) FROM NSRJCXXZB WHERE KJYWRID = 1")[0]));
    const int settlements = std::stoi(SqlRow("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE SDYF = '201403'")[0]);
    EXPECT_EQ(s["settlements"]["total"], settlements);
    EXPECT_EQ(s["settlements"]["passing"].get<int>() + s["settlements"]["failing"].get<int>(), settlements);
    const double payable = std::stod(SqlRow("SELECT TOTAL(YBTSE) FROM JWRYNDSBMXB WHERE HZID IN (SELECT WYID FROM "
                                            "JWRYNDSBHZB WHERE SDYF = '201403')")[0]);
    EXPECT_DOUBLE_EQ(s["tax"]["payable"].get<double>(), payable);
    const double paid = std::stod(SqlRow("SELECT TOTAL(SJSE) FROM JWRYNDSBJKMX")[0]);
    EXPECT_DOUBLE_EQ(s["tax"]["paid"].get<double>(), paid);
    EXPECT_DOUBLE_EQ(s["tax"]["owed"].get<double>(), payable - paid);
    EXPECT_EQ(s["declarations"]["total"],
              std::stoi(SqlRow("SELECT COUNT(*) FROM JWRYNDSBSBB WHERE SDYF = '201403'")[0]));
  }
};

TEST_F(KqhostStatus, TheYearAtAGlanceIsWhatIsStored) {
  nlohmann::json fresh = Json("status");
  ExpectAsStored(fresh);
  EXPECT_EQ(fresh["candidates"], 8);  // the resident is not one
  EXPECT_EQ(fresh["settlements"]["total"], 0);
  EXPECT_EQ(fresh["tax"]["paid"], 0.0);

  ASSERT_EQ(Run("settle generate").status, 0);
  nlohmann::json generated = Json("status");
  ExpectAsStored(generated);
  EXPECT_EQ(generated["candidates"], 0);
  EXPECT_EQ(generated["settlements"]["passing"], 8);
  EXPECT_GT(generated["tax"]["payable"].get<double>(), 0.0);

  // A row saved past the rules counts as failing.
  ASSERT_EQ(Run("settle set " + WyidOf("N1008") + " 201306 YZJSE=301 --no-check").status, 0);
  nlohmann::json failing = Json("status");
  ExpectAsStored(failing);
  EXPECT_EQ(failing["settlements"]["failing"], 1);

  ASSERT_EQ(Run("settle set " + WyidOf("N1008") + " 201306 YZJSE=0").status, 0);
  ASSERT_EQ(Run("declare generate").status, 0);
  ASSERT_EQ(Run("declare send --month 201403").status, 0);
  nlohmann::json declared = Json("status");
  ExpectAsStored(declared);
  EXPECT_EQ(declared["declarations"]["byStatus"], nlohmann::json::parse(R"({"未申报": 1, "申报处理中": 1})"));

  // A payment stored on the sent declaration is paid, and no longer owed.
  const std::string serial = SqlRow("SELECT WYSBH FROM JWRYNDSBSBB WHERE SBBZ = 2")[0];
  Sql("INSERT INTO JWRYNDSBJKMX (KJYWRID, WYSBH, YZPZMXXH, SJSE) VALUES (1, '" + serial + "', 1, 100)");
  nlohmann::json paid = Json("status");
  ExpectAsStored(paid);
  EXPECT_EQ(paid["tax"]["paid"], 100.0);

  const KqhostRun text = Run("status");
  EXPECT_EQ(text.status, 0);
  for (const char* line : {"taxpayers  ", "candidates left  ", "申报处理中", "paid  ", "still owed  "})
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
}

}  // namespace
}  // namespace kq::test
