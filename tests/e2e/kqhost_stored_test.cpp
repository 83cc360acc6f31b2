// What kqhost says is what is stored: "Saved" and "Deleted" only for work in
// the database, a declared settlement refused, the year's totals never
// wrapping.
#include <gtest/gtest.h>

#include "kqhost_run.h"

namespace kq::test {
namespace {

class KqhostStored : public KqhostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
    wyid_ = WyidOf("N1008");
    ASSERT_FALSE(wyid_.empty());
  }
  // The stored detail rows of the settlement, as one text to compare.
  std::string StoredRows() {
    return SqlRow("SELECT COUNT(*) || '|' || group_concat(YZJSE || ',' || YBTSE || ',' || SRE, ';') FROM "
                  "JWRYNDSBMXB WHERE HZID = '" + wyid_ + "'")[0];
  }
  std::string wyid_;
};

TEST_F(KqhostStored, ADeclaredSettlementIsRefusedWhateverTheValue) {
  ASSERT_EQ(Run("declare generate").status, 0);
  ASSERT_EQ(Run("declare send --month 201403").status, 0);
  const std::string before = StoredRows();
  const struct {
    std::string args, said;
  } cases[] = {
      {"settle set " + wyid_ + " 201306 YZJSE=0", "is declared and cannot be changed"},  // the value it has
      {"settle set " + wyid_ + " 201306 YZJSE=300", "is declared and cannot be changed"},
      {"settle delete " + wyid_, "is declared and cannot be deleted"},
  };
  for (const auto& c : cases) {
    const KqhostRun r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out.find("Saved"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Deleted"), std::string::npos) << r.out;
    const KqhostRun json = Run("--json " + c.args);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.json()["error"]["code"], 1) << json.out;
  }
  EXPECT_EQ(StoredRows(), before);
}

TEST_F(KqhostStored, ASaveTheDatabaseRefusesIsNotSaved) {
  // Every write of the settlements fails, as on a database that cannot be
  // written: the edit that changes nothing too.
  for (const char* table : {"JWRYNDSBMXB", "JWRYNDSBHZB"})
    for (const char* op : {"UPDATE", "DELETE", "INSERT"})
      Sql(std::string("CREATE TRIGGER refuse_") + op + "_" + table + " BEFORE " + op + " ON " + table +
          " BEGIN SELECT RAISE(ABORT, 'the disk refuses'); END");
  const std::string before = StoredRows();
  for (const std::string& args : {"settle set " + wyid_ + " 201306 YZJSE=0", "settle set " + wyid_ +
                                                                                 " 201306 YZJSE=300",
                                  "settle delete " + wyid_}) {
    const KqhostRun r = Run(args);
    EXPECT_EQ(r.status, 1) << args << "\n" << r.out << r.err;
    ExpectErrorLines(r, args);  // the module's report of several lines too
    EXPECT_NE(r.err.find("the disk refuses"), std::string::npos) << args << "\n" << r.err;
    EXPECT_EQ(r.out.find("Saved"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Deleted"), std::string::npos) << r.out;
  }
  EXPECT_EQ(StoredRows(), before);
}

// A stored edit reads as saved, with the module's report; one the database
// kept otherwise names the fields that differ, not "was not stored".
TEST_F(KqhostStored, AStoredEditIsSavedAndADifferentOneNamesItsFields) {
  const KqhostRun saved = Run("settle set " + wyid_ + " 201306 YZJSE=300");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(saved.out.find("Saved settlement " + wyid_ + ": 共处理1条记录：成功1条。"), std::string::npos) << saved.out;
  // The database keeps another value than the module wrote.
  Sql("CREATE TRIGGER other AFTER UPDATE ON JWRYNDSBMXB WHEN NEW.YZJSE = 200 BEGIN "
      "UPDATE JWRYNDSBMXB SET YZJSE = 199 WHERE HZID = NEW.HZID AND MXSDYF = NEW.MXSDYF AND SDXM = NEW.SDXM; END");
  const KqhostRun other = Run("settle set " + wyid_ + " 201306 YZJSE=200");
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("YZJSE 200.0 stored as 199.0"), std::string::npos) << other.err;
  EXPECT_EQ(other.err.find("was not stored"), std::string::npos) << other.err;
  EXPECT_EQ(Json("settle show " + wyid_)["rows"][5]["YZJSE"], 300.0);  // nothing of it was kept
}

TEST_F(KqhostStored, TheYearsTotalsAreCheckedSums) {
  // Two months of the largest income an amount holds: their sum is past it.
  Sql("UPDATE JWRYNDSBMXB SET SRE = 922337203685477 WHERE HZID = '" + wyid_ +
      "' AND SDXM = '0101' AND MXSDYF IN ('201301', '201302')");
  const KqhostRun text = Run("settle show " + wyid_);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string total = text.out.substr(text.out.rfind("total"));
  EXPECT_NE(total.find("out of range"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("459198.84"), std::string::npos) << text.out;
  const nlohmann::json shown = Json("settle show " + wyid_);
  EXPECT_TRUE(shown["totals"]["SRE"].is_null()) << shown["totals"].dump();
  EXPECT_TRUE(shown["totals"]["YNSE"].is_number());
}

}  // namespace
}  // namespace kq::test
