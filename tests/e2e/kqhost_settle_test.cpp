// kqhost import and settle, run as a user runs them on the sample year.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "host/debugger.h"
#include "host/sqlite_db.h"
#include "kqhost_run.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

class KqhostSettle : public KqhostTest {
 protected:
  void SetUp() override { ASSERT_EQ(Run("init --sample").status, 0); }
  std::vector<std::string> ReportFiles() {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (e.path().extension() == ".~tmp") files.push_back(e.path().string());
    return files;
  }
};

// An edit whose recomputed amounts have more than two decimals (the
// employer bears the tax: the income is grossed up) is stored as the row
// then holds it, and read back the same.
TEST_F(KqhostSettle, AnEditWithFourDecimalAmountsIsStoredAsItReadsBack) {
  ASSERT_EQ(Run("settle generate").status, 0);
  const struct {
    const char* nsrid;
    const char* month;
    const char* assignment;
  } cases[] = {
      {"N1002", "201304", "JNSDJNZF=18333"},     // 不含税
      {"N1007", "201305", "JNSDJNZF=12345.67"},  // 不含税
      {"N1004", "201303", "JNSDJNZF=23333"},     // 雇主比例负担, half
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nsrid);
    const std::string wyid = WyidOf(c.nsrid);
    KqhostRun r = Run("--json settle set " + wyid + " " + c.month + " " + c.assignment + " --no-check");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const nlohmann::json row = r.json()["row"];
    const nlohmann::json shown = Json("settle show " + wyid);
    nlohmann::json stored;
    for (const nlohmann::json& each : shown["rows"])
      if (each["MXSDYF"] == c.month) stored = each;
    for (const char* field : {"SRE", "YNSSDE", "YNSE", "YBTSE", "JNSDJNZF"}) {
      EXPECT_EQ(row[field], stored[field]) << field;
      const double cents = row[field].get<double>() * 100;
      EXPECT_NEAR(cents, std::round(cents), 1e-6) << field << " " << row[field];
    }
  }
}

TEST_F(KqhostSettle, TheSampleYearFromCandidatesToDeletion) {
  nlohmann::json candidates = Json("settle candidates");
  ASSERT_EQ(candidates.size(), 8u);  // the resident is not one
  EXPECT_EQ(candidates[1]["XM"], "김민준");

  nlohmann::json generated = Json("settle generate");
  EXPECT_EQ(generated["summaries"].size(), 8u);
  EXPECT_EQ(generated["report"]["text"], "共处理8条记录：成功8条。");
  EXPECT_EQ(generated["failed"].size(), 0u);
  // Nobody is left: the second generation writes nothing and says so.
  KqhostRun again = Run("settle generate");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("nothing was generated"), std::string::npos) << again.out;
  EXPECT_EQ(Json("settle list").size(), 8u);  // printed record by record (see Parsed)
  // By name, the apostrophe included, for the current month.
  nlohmann::json listed = Json("settle list --xm \"D'Arcy\" --from 201403 --to 201403");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["NSRID"], "N1005");
  EXPECT_EQ(listed[0]["XM"], "Jean-Luc D'Arcy");
  EXPECT_EQ(listed[0]["SBND"], "2013");
  EXPECT_EQ(listed[0]["SDYF"], "201403");

  const std::string soren = WyidOf("N1008");
  nlohmann::json shown = Json("settle show " + soren);
  ASSERT_EQ(shown["rows"].size(), 13u);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(shown["rows"][i]["XHBS"], i);
  EXPECT_EQ(shown["rows"][5]["MXSDYF"], "201306");
  EXPECT_EQ(shown["rows"][5]["YBTSE"], 300.0);  // withheld short
  EXPECT_TRUE(shown["rows"][5]["IsTemp"].is_boolean());
  EXPECT_TRUE(shown["rows"][5]["XHBS"].is_number_integer());
  EXPECT_EQ(shown["rows"][5].size(), 56u);  // every property of a row
  EXPECT_EQ(shown["XM"], "Søren Ødegaard");

  // An edit that breaks a rule is refused; a sound one is saved.
  KqhostRun refused = Run("settle set " + soren + " 201306 YZJSE=301");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("[YNSE] 6月【个人所得税清算表】"), std::string::npos) << refused.err;
  EXPECT_EQ(Json("settle show " + soren)["rows"][5]["YZJSE"], 0.0);
  nlohmann::json set = Json("settle set " + soren + " 201306 YZJSE=300");
  EXPECT_EQ(set["report"]["text"], "共处理1条记录：成功1条。");
  EXPECT_EQ(set["row"]["YBTSE"], 0.0);
  EXPECT_EQ(set["row"]["YZJSE"], 300.0);
  EXPECT_EQ(Json("settle show " + soren)["rows"][5]["YZJSE"], 300.0);
  EXPECT_TRUE(Json("settle check " + soren)["passed"]);
  EXPECT_EQ(Json("settle months"),
            nlohmann::json::parse(R"([{"current": true, "month": "201403", "settlements": 8}])"));

  nlohmann::json deleted = Json("settle delete " + soren);
  EXPECT_EQ(deleted["report"]["text"], "共处理1条记录：成功1条。");
  EXPECT_EQ(Json("settle list").size(), 7u);
  EXPECT_EQ(Json("settle candidates").size(), 1u);
  // The module's report files were shown and removed.
  EXPECT_EQ(ReportFiles(), std::vector<std::string>{});
}

// The columns a terminal gives a line: Hangul syllables and CJK ideographs
// two, other characters one (the sample's names hold nothing else).
size_t Columns(const std::string& line) {
  size_t width = 0;
  for (size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    width += (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x4E00 && cp <= 0x9FFF) ? 2 : 1;
    i += n;
  }
  return width;
}

TEST_F(KqhostSettle, TheTextOutputAlignsColumnsAndEndsWithTotals) {
  ASSERT_EQ(Run("settle generate").status, 0);
  const std::string list = Run("settle list").out;
  EXPECT_EQ(list.rfind("WYID", 0), 0u) << list;
  EXPECT_NE(list.find("8 settlements.\n"), std::string::npos) << list;
  // Every row of the table is as wide on a terminal as its header, whatever
  // the script of the name in it (the last column, "declared", is "no").
  std::istringstream listLines(list);
  std::string first, row;
  std::getline(listLines, first);
  for (int i = 0; i < 9 && std::getline(listLines, row); ++i)
    if (row.find_first_not_of('-') != std::string::npos) {
      EXPECT_EQ(Columns(row) + 6, Columns(first)) << row;
    }
  const std::string candidates = Run("settle candidates").out;
  EXPECT_NE(candidates.find("0 taxpayers without"), std::string::npos) << candidates;

  const std::string shown = Run("settle show " + WyidOf("N1001")).out;
  EXPECT_NE(shown.find("total"), std::string::npos) << shown;
  // The amounts end in one column: each row is as long as the header.
  std::istringstream lines(shown);
  std::string line, header;
  std::getline(lines, line);  // the title
  std::getline(lines, header);
  while (std::getline(lines, line))
    if (line.find_first_not_of('-') != std::string::npos) {
      EXPECT_EQ(line.size(), header.size()) << line;
    }
}

TEST_F(KqhostSettle, ASecondGenerationOrANonCandidateIsNamedAndExitsOne) {
  nlohmann::json first = Json("settle generate --nsrid N1001");
  ASSERT_EQ(first["summaries"].size(), 1u);
  const std::string wyid = first["summaries"][0]["WYID"];
  EXPECT_EQ(WyidOf("N1001"), wyid);  // printed is stored

  struct Case {
    const char* ids;
    const char* said;
  };
  const Case cases[] = {
      {"--nsrid N1001", "Taxpayer N1001 already has the annual settlement " },
      {"--nsrid N1009", "Taxpayer N1009 is not a candidate"},  // the resident
      {"--nsrid N9999", "Taxpayer N9999 is no taxpayer of the current agent"},
  };
  for (const Case& c : cases) {
    KqhostRun r = Run(std::string("settle generate ") + c.ids);
    EXPECT_EQ(r.status, 1) << c.ids;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << c.ids << "\n" << r.out;
    EXPECT_NE(r.out.find("Nothing was generated."), std::string::npos) << r.out;
  }
  EXPECT_EQ(Json("settle list").size(), 1u);
  // One candidate and one not: the candidate is generated and printed, the
  // other named, exit 1.
  KqhostRun mixed = Run("--json settle generate --nsrid N1002 --nsrid N1001");
  EXPECT_EQ(mixed.status, 1);
  nlohmann::json j = mixed.json();
  ASSERT_EQ(j["summaries"].size(), 1u);
  EXPECT_EQ(j["summaries"][0]["NSRID"], "N1002");
  EXPECT_EQ(j["refused"][0]["NSRID"], "N1001");
  EXPECT_EQ(WyidOf("N1002"), j["summaries"][0]["WYID"]);
}

TEST_F(KqhostSettle, TheOlderFormTakesTheReturnsAsTheyAre) {
  nlohmann::json older = Json("settle generate --older --nsrid N1001 --nsrid N1006");
  ASSERT_EQ(older["summaries"].size(), 2u);
  EXPECT_EQ(older["summaries"][0]["XM"], "Alice O'Brien");
  EXPECT_EQ(Json("settle show " + WyidOf("N1001"))["rows"][0]["YNSE"], 4420.0);
}

TEST_F(KqhostSettle, SetRefusesComputedAndKeyFieldsNamingWhy) {
  ASSERT_EQ(Run("settle generate").status, 0);
  const std::string wyid = WyidOf("N1001");
  const nlohmann::json before = Json("settle show " + wyid);
  struct Case {
    const char* assignment;
    const char* said;
  };
  const Case cases[] = {
      {"SRE=1", "SRE is computed by the tax calculation"},
      {"SL=3", "SL is computed by the tax calculation"},
      {"YNSE=0", "YNSE is computed by the tax calculation"},
      {"YBTSE=0", "YBTSE is computed by the tax calculation"},
      {"MXSDYF=201302", "MXSDYF identifies the row"},
      {"XHBS=3", "XHBS identifies the row"},
      {"SDYF=201404", "SDYF identifies the row"},
      {"HZID=X", "HZID identifies the row"},
      {"SDXM=0103", "SDXM identifies the row"},
      {"KJYWRID=2", "KJYWRID identifies the row"},
      {"IsTemp=1", "IsTemp is kept by the program"},
      {"NOSUCH=1", "a row has no field NOSUCH"},
      {"YZJSE=abc", "bad value 'abc' for YZJSE"},
      {"YZJSE", "'YZJSE' is not FIELD=VALUE"},
  };
  for (const Case& c : cases) {
    KqhostRun r = Run("settle set " + wyid + " 201301 YZJSE=1 " + c.assignment);
    EXPECT_EQ(r.status, 2) << c.assignment;
    EXPECT_EQ(r.err.rfind("kqhost: settle set: " + std::string(c.said), 0), 0u) << c.assignment << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(Run("settle set " + wyid + " 201399 YZJSE=1").status, 2);
  EXPECT_EQ(Json("settle show " + wyid), before);  // nothing of it was stored
}

TEST_F(KqhostSettle, TwoSetsAtOnceLoseNoEdit) {
  ASSERT_EQ(Run("settle generate --nsrid N1001").status, 0);
  const std::string wyid = WyidOf("N1001");
  const std::string kqhost = Quoted(KQ_KQHOST_PATH) + " --db " + Quoted(Db()) + " --work " + Quoted(dir_ / "work");
  int bothStored = 0;
  for (int attempt = 1; attempt <= 5; ++attempt) {
    const std::string a = std::to_string(attempt), b = std::to_string(attempt + 100);
    const std::string set = kqhost + " settle set " + wyid + " --no-check ";
    File("both.sh", "cd " + Quoted(dir_.path()) + "\n(" + set + "201301 YZJSE=" + a + " >/dev/null 2>&1; echo $? > s1) &\n(" +
                        set + "201302 YZJSE=" + b + " >/dev/null 2>&1; echo $? > s2) &\nwait\n");
    ASSERT_EQ(std::system(("bash " + Quoted(dir_ / "both.sh")).c_str()), 0);
    const int s1 = std::stoi(ReadFile(dir_ / "s1")), s2 = std::stoi(ReadFile(dir_ / "s2"));
    const nlohmann::json rows = Json("settle show " + wyid)["rows"];
    // An edit reported as saved is stored, whatever the other run did.
    if (s1 == 0) {
      EXPECT_EQ(rows[0]["YZJSE"], std::stod(a)) << attempt;
    }
    if (s2 == 0) {
      EXPECT_EQ(rows[1]["YZJSE"], std::stod(b)) << attempt;
    }
    bothStored += s1 == 0 && s2 == 0;
  }
  // The second clerk waits for the first one's write lock, then reads and
  // keeps the first one's edit: both are stored every time.
  EXPECT_EQ(bothStored, 5);
}

TEST_F(KqhostSettle, TheNameFilterMatchesLiterally) {
  ASSERT_EQ(Run("settle generate").status, 0);
  struct Case {
    const char* xm;
    size_t found;
  };
  const Case cases[] = {{"%", 0}, {"_", 0}, {"\\\\", 0}, {"D'Arcy", 1}, {"o", 2}, {"田中", 1}, {"e_L", 0}, {"n-L", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(Json("settle list --from 201403 --xm \"" + std::string(c.xm) + "\"").size(), c.found) << c.xm;
}

TEST_F(KqhostSettle, InitSampleAgainKeepsEditedReturns) {
  const std::string wages = File("w.csv", "NSRID,SDYF,SRE,JNSDJNZF\nN1001,201301,99999,99999\n");
  ASSERT_EQ(Run("import wages " + Quoted(wages)).status, 0);
  KqhostRun again = Run("--json init --sample");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.json()["sample"]["loaded"], false);
  EXPECT_NE(Run("init --sample").out.find("Sample year not loaded"), std::string::npos);
  host::DBResult rows;
  ASSERT_TRUE(OpenDb()->Select("SELECT SRE FROM GZXJSBB WHERE NSRID = 'N1001' AND SDYF = '201301'", {}, rows));
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][0].text, "99999.0");
}

TEST_F(KqhostSettle, InitMonthIsStoredAndAMonthWithoutReturnsIsSaid) {
  ASSERT_EQ(Json("init --month 201503")["month"], "201503");
  // Later commands work at the stored month, and say that its tax year
  // (2014) has no returns.
  KqhostRun candidates = Run("settle candidates");
  EXPECT_EQ(candidates.status, 0);
  EXPECT_NE(candidates.out.find("current month 201503"), std::string::npos) << candidates.out;
  EXPECT_NE(candidates.out.find("no wage or bonus returns for 2014"), std::string::npos) << candidates.out;
  ASSERT_EQ(Run("init --month 201403").status, 0);
  KqhostRun sample = Run("settle candidates");
  EXPECT_EQ(sample.out.find("no wage or bonus returns"), std::string::npos) << sample.out;
  // --month of one run wins over the stored month for that run only.
  EXPECT_NE(Run("--month 201503 settle list").out.find("no wage or bonus returns for 2014"), std::string::npos);
}

TEST_F(KqhostSettle, BatchFailuresNameTheirTaxpayersAndTheCauseOnce) {
  // The rows of two taxpayers' settlements cannot be stored.
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON JWRYNDSBMXB WHEN NEW.HZID IN "
      "(SELECT WYID FROM JWRYNDSBHZB WHERE NSRID IN ('N1002', 'N1006')) "
      "BEGIN SELECT RAISE(ABORT, 'rows refused by a trigger'); END");
  KqhostRun r = Run("--json settle generate");
  EXPECT_EQ(r.status, 1);
  nlohmann::json j = r.json();
  ASSERT_EQ(j["summaries"].size(), 6u);
  ASSERT_EQ(j["failed"].size(), 2u);
  EXPECT_EQ(j["failed"][0]["NSRID"], "N1002");
  EXPECT_EQ(j["failed"][1]["NSRID"], "N1006");
  EXPECT_EQ(Json("settle list").size(), 6u);  // printed is stored
  KqhostRun text = Run("settle generate --nsrid N1002 --nsrid N1006");
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("2 settlements not stored: "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  N1002  김민준\n  N1006  田中 博\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("rows refused by a trigger"), std::string::npos) << text.out;
  EXPECT_EQ(ReportFiles(), std::vector<std::string>{});
}

// Each taxpayer that fails to generate is given the module's own cause for
// it, not the database's last error: here one settlement is refused by the
// table and another loses its rows, and the text groups them by cause.
TEST_F(KqhostSettle, EachFailedTaxpayerHasItsOwnCause) {
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON JWRYNDSBHZB WHEN NEW.NSRID = 'N1002' "
      "BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: JWRYNDSBHZB.NSRID'); END");
  Sql("CREATE TRIGGER refuse_rows BEFORE INSERT ON JWRYNDSBMXB WHEN NEW.HZID IN "
      "(SELECT WYID FROM JWRYNDSBHZB WHERE NSRID = 'N1006') "
      "BEGIN SELECT RAISE(ABORT, 'rows refused by a trigger'); END");
  const std::string refused = "保存纳税人【김민준】数据出错。";
  const std::string noRows = "共处理13条记录：新增失败13条。";
  const std::string ids = "settle generate --nsrid N1002 --nsrid N1003 --nsrid N1006";
  const KqhostRun json = Run("--json " + ids);
  EXPECT_EQ(json.status, 1);
  const nlohmann::json j = Parsed(json, ids);
  ASSERT_EQ(j["failed"].size(), 2u) << json.out;
  const struct {
    const char* nsrid;
    std::string cause;
  } expected[] = {{"N1002", refused}, {"N1006", noRows}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(j["failed"][i]["NSRID"], expected[i].nsrid);
    EXPECT_EQ(j["failed"][i]["cause"], expected[i].cause) << expected[i].nsrid;
  }
  EXPECT_EQ(j["summaries"].size(), 1u);
  EXPECT_EQ(j["error"]["message"], "1 settlement not stored: " + refused);

  Sql("DELETE FROM JWRYNDSBHZB WHERE NSRID = 'N1003'");
  const KqhostRun text = Run(ids);
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("1 settlement not stored: " + refused + "\n  N1002  김민준\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("1 settlement not stored: " + noRows + "\n  N1006  田中 博\n"), std::string::npos)
      << text.out;
  // The database's last error is said once, as the database's.
  EXPECT_NE(text.out.find("The database's last error: rows refused by a trigger\n"), std::string::npos) << text.out;
  EXPECT_EQ(ReportFiles(), std::vector<std::string>{});
}

// generate prints its settlements one by one between the other members, in
// the bytes of the whole object's dump, whichever members are there.
TEST_F(KqhostSettle, GenerateJsonIsTheWholeDumpWithRefusedAndFailedMembers) {
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON JWRYNDSBMXB WHEN NEW.HZID IN "
      "(SELECT WYID FROM JWRYNDSBHZB WHERE NSRID = 'N1002') "
      "BEGIN SELECT RAISE(ABORT, 'rows refused by a trigger'); END");
  struct Case {
    const char* ids;
    size_t refused, failed, summaries;
    bool report;  // nothing generated: no report
  };
  const Case cases[] = {
      {"--nsrid N9999", 1, 0, 0, false},
      {"--nsrid N1002", 0, 1, 0, true},
      {"--nsrid N9999 --nsrid N1002 --nsrid N1003", 1, 1, 1, true},
      {"", 0, 1, 6, true},  // every candidate left: N1002 fails again
  };
  for (const Case& c : cases) {
    const std::string args = std::string("settle generate ") + c.ids;
    const KqhostRun r = Run("--json " + args);
    EXPECT_EQ(r.status, 1) << args << r.err;
    const nlohmann::json j = Parsed(r, args);
    EXPECT_EQ(j["refused"].size(), c.refused) << args;
    EXPECT_EQ(j["failed"].size(), c.failed) << args;
    ASSERT_EQ(j["summaries"].size(), c.summaries) << args;
    EXPECT_EQ(j.contains("report"), c.report) << args;
    EXPECT_EQ(j["month"], "201403");
    if (c.failed > 0) {
      EXPECT_EQ(j["failed"][0]["NSRID"], "N1002") << args;
    }
    // Printed is stored.
    for (const nlohmann::json& s : j["summaries"]) EXPECT_EQ(WyidOf(s["NSRID"]), s["WYID"]) << args;
  }
  EXPECT_EQ(Json("settle list").size(), 7u);
  // The other lists of the settlements in the same way.
  const nlohmann::json shown = Json("settle show " + WyidOf("N1003"));
  EXPECT_EQ(shown["NSRID"], "N1003");
  EXPECT_EQ(shown["rows"].size(), 13u);
  EXPECT_EQ(Json("settle candidates").size(), 1u);
  EXPECT_EQ(Json("settle list --xm nobody"), nlohmann::json::array());
}

// show, set, check and delete find a settlement of another month than the
// current one by its own month, and one of the current month as well.
TEST_F(KqhostSettle, ASettlementOfAnEarlierMonthIsFoundFromALaterOne) {
  ASSERT_EQ(Run("settle generate").status, 0);
  const std::string soren = WyidOf("N1008"), alice = WyidOf("N1001");
  for (const char* month : {"201403", "201405"}) {
    const std::string at = std::string("--month ") + month + " ";
    EXPECT_EQ(Json(at + "settle show " + alice)["WYID"], alice) << month;
    EXPECT_EQ(Json(at + "settle show " + soren)["rows"][5]["MXSDYF"], "201306") << month;
    EXPECT_TRUE(Json(at + "settle check " + alice)["passed"]) << month;
    KqhostRun none = Run(at + "settle show NOSUCH");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no settlement NOSUCH of the current agent"), std::string::npos) << none.err;
  }
  EXPECT_EQ(Json("--month 201405 settle set " + soren + " 201306 YZJSE=300")["row"]["YZJSE"], 300.0);
  EXPECT_EQ(Json("settle show " + soren)["rows"][5]["YZJSE"], 300.0);
  EXPECT_EQ(Json("--month 201405 settle delete " + soren)["NSRID"], "N1008");
  EXPECT_EQ(Run("settle show " + soren).status, 1);
  EXPECT_EQ(Json("settle list").size(), 7u);
}

TEST_F(KqhostSettle, ALockedDatabaseFailsWithTheDatabasesCause) {
  Ref<host::SqliteDB> other = OpenDb();
  ASSERT_TRUE(other->Exec("BEGIN IMMEDIATE"));  // another clerk's write in progress
  // The save cannot begin: generation fails whole, with the database's cause.
  KqhostRun r = Run("settle generate --nsrid N1001 --nsrid N1002");
  EXPECT_EQ(r.status, 1);
  // The save fails whole or summary by summary; either way the database's
  // cause is shown, once.
  const std::string said = r.out + r.err;
  EXPECT_NE(said.find("database is locked"), std::string::npos) << said;
  EXPECT_EQ(said.find("其中"), std::string::npos) << said;
  EXPECT_EQ(said.find("N1001  Alice O'Brien\n  N1002"), said.rfind("N1001  Alice O'Brien\n  N1002")) << said;
  // An import waits for the lock and then names it, not a bad row.
  const std::string csv = File("t.csv", "NSRID,XM,ZZLX,ZZHM,GJ\nN7001,Ann,2,P1,840\n");
  KqhostRun import = Run("import taxpayers " + Quoted(csv));
  EXPECT_EQ(import.status, 1);
  EXPECT_EQ(import.err, "kqhost: nothing of " + csv + " was stored: 无法开始数据库事务：database is locked\n");
  ASSERT_TRUE(other->Exec("ROLLBACK"));
  EXPECT_EQ(Json("settle list").size(), 0u);
  EXPECT_EQ(Run("--json settle list").out, "[]\n");
  EXPECT_EQ(Json("settle generate --nsrid N1001")["summaries"].size(), 1u);
}

TEST_F(KqhostSettle, TextThatIsNotUtf8NeverBreaksAnOutput) {
  Sql("UPDATE NSRJCXXZB SET XM = CAST(X'4AFF80E4B8' AS TEXT) WHERE NSRID = 'N1001'");
  for (const char* args : {"settle candidates", "settle generate", "settle list"}) {
    KqhostRun text = Run(args);
    EXPECT_EQ(text.status, 0) << args << text.err;
    EXPECT_NE(text.out.find("J\xEF\xBF\xBD"), std::string::npos) << args << "\n" << text.out;
  }
  nlohmann::json list = Json("settle list");
  const std::string name = Json("settle show " + WyidOf("N1001"))["XM"];
  EXPECT_EQ(name.rfind("J\xEF\xBF\xBD", 0), 0u) << name;
  EXPECT_EQ(list.size(), 8u);
}

TEST_F(KqhostSettle, TheLogHoldsErrorsEntriesWithLogAndIsRotated) {
  const std::string log = dir_ / "work/kq.log";
  fs::remove(log);
  EXPECT_EQ(Run("settle show NOSUCH").status, 1);
  EXPECT_EQ(Run("settle months").status, 0);
  std::string text = ReadFile(log);
  EXPECT_NE(text.find("ERROR kqhost settle show: no settlement NOSUCH"), std::string::npos) << text;
  EXPECT_EQ(text.find("ENTER"), std::string::npos) << text;

  // A full log becomes kq.log.1 and a new one begins.
  std::ofstream(log, std::ios::binary) << std::string(host::Debugger::kMaxLogBytes, 'x');
  EXPECT_EQ(Run("--log settle months").status, 0);
  EXPECT_EQ(fs::file_size(log + ".1"), host::Debugger::kMaxLogBytes);
  text = ReadFile(log);
  EXPECT_LT(text.size(), 100000u);
  EXPECT_NE(text.find("ENTER TJWRYNDSBTaxManager.ValidSDYF"), std::string::npos) << text;
  EXPECT_NE(text.find("LEAVE TJWRYNDSBTaxManager.ValidSDYF"), std::string::npos) << text;
}

// Every command's --json output is JSON, failures included.
TEST_F(KqhostSettle, JsonOfEveryCommandParses) {
  const std::string taxpayers = File("t.csv", "NSRID,XM,ZZLX,ZZHM,GJ\nN2001,Ann,2,P1,840\n");
  const std::string bad = File("b.csv", "NSRID,SDYF,SRE\nN2001,201301,abc\n");
  ASSERT_EQ(Run("settle generate").status, 0);
  const std::string wyid = WyidOf("N1003");
  const std::string commands[] = {
      "init", "import taxpayers " + Quoted(taxpayers), "import wages " + Quoted(bad), "settle candidates",
      "settle generate", "settle generate --nsrid N1003", "settle list", "settle show " + wyid,
      "settle set " + wyid + " 201301 YZJSE=1 --no-check", "settle set " + wyid + " 201301 YZJSE=99999",
      "settle check " + wyid, "settle months", "settle show NOSUCH", "settle delete " + wyid,
      "demo --out " + Quoted(dir_ / "demo")};
  for (const std::string& args : commands) {
    KqhostRun r = Run("--json " + args);
    EXPECT_NO_THROW(r.json()) << args << "\n" << r.out;
    if (r.status != 0) {
      const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
      EXPECT_TRUE(j.contains("error") || j.contains("issues") || j.contains("refused") || j.contains("passed"))
          << args << r.out;
    }
  }
  KqhostRun calc = Run("--json calc", R"({"SDXM": "0101", "JNSDJNZF": 10000, "MXSDYF": "201906"})");
  EXPECT_EQ(calc.status, 0) << calc.err;
  EXPECT_EQ(calc.json()["JNSDJNZF"], 10000.0);
}

TEST_F(KqhostSettle, ABadRowStoresNothingOfItsFile) {
  const std::string t = File("t.csv", "NSRID,XM,ZZLX,ZZHM,GJ\nN1,Ann,2,P1,840\nN2,Bob,2,P2,840\n");
  EXPECT_EQ(Json("import taxpayers " + Quoted(t))["stored"], 2);
  const std::string w = File("w.csv", "NSRID,SDYF,SRE\nN1,201301,100\nN1,201302,abc\nN2,201301,5\n");
  KqhostRun bad = Run("import wages " + Quoted(w));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("第3行，SRE"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("nothing of"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("(1 bad row)"), std::string::npos) << bad.err;
  File("w.csv", "NSRID,SDYF,SRE\nN1,201301,100\n");
  KqhostRun good = Run("import wages " + Quoted(w));
  EXPECT_EQ(good.out, "Stored 1 row of " + w + ": 1 added, 0 replaced.\n");
  EXPECT_EQ(Run("import salaries x.csv").status, 2);
}

TEST_F(KqhostSettle, ImportReadsGbkAndUtf8AndSaysWhatItAddedAndReplaced) {
  // 张伟 as a Chinese spreadsheet program saves it (GBK).
  const std::string gbk = File("gbk.csv", "NSRID,XM,ZZLX,ZZHM,GJ\r\nN3001,\xD5\xC5\xCE\xB0,2,P9,840\r\n");
  nlohmann::json first = Json("import taxpayers " + Quoted(gbk));
  EXPECT_EQ(first["added"], 1);
  EXPECT_EQ(first["replaced"], 0);
  KqhostRun again = Run("import taxpayers --encoding gbk " + Quoted(gbk));
  EXPECT_EQ(again.out, "Stored 1 row of " + gbk + ": 0 added, 1 replaced.\n");
  // Read as UTF-8 on request, the file is refused and nothing is stored.
  KqhostRun utf8 = Run("import taxpayers --encoding utf-8 " + Quoted(gbk));
  EXPECT_EQ(utf8.status, 1) << utf8.out;
  bool found = false;
  for (const nlohmann::json& t : Json("settle candidates"))
    if (t["NSRID"] == "N3001") found = t["XM"] == "张伟";
  EXPECT_TRUE(found);

  // A wage return without SRE takes the sum of its four income components.
  const std::string wages =
      File("w.csv", "\xEF\xBB\xBFNSRID,SDYF,JNSDJNZF,JNSDJWZF,JWSDJNZF,JWSDJWZF\nN3001,201301,100,20,3,0.5\n");
  EXPECT_EQ(Json("import wages " + Quoted(wages))["added"], 1);
  host::DBResult rows;
  ASSERT_TRUE(OpenDb()->Select("SELECT SRE FROM GZXJSBB WHERE NSRID = 'N3001' AND SDYF = '201301'", {}, rows));
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][0].text, "123.5");
  // An encoding kqhost does not read is bad usage, said in a sentence.
  KqhostRun latin1 = Run("import wages --encoding latin1 " + Quoted(wages));
  EXPECT_EQ(latin1.status, 2);
  EXPECT_NE(latin1.err.find("'latin1' is no encoding kqhost reads (utf-8 or gbk)"), std::string::npos) << latin1.err;
  // A NUL byte is refused naming its line, and nothing is stored.
  const std::string nul = File("nul.csv", std::string("NSRID,XM,ZZLX,ZZHM,GJ\nN3002,A\0B,2,P8,840\n", 41));
  KqhostRun refused = Run("import taxpayers " + Quoted(nul));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("第2行"), std::string::npos) << refused.err;
}

TEST_F(KqhostSettle, TheDemoSettlesTheSampleYear) {
  KqhostRun demo = Run("--json demo --out " + Quoted(dir_ / "demo"));
  ASSERT_EQ(demo.status, 0) << demo.err;
  nlohmann::json j = demo.json();
  EXPECT_EQ(j["settlement"]["generate"]["summaries"].size(), 8u);
  EXPECT_EQ(j["settlement"]["set"]["report"]["text"], "共处理1条记录：成功1条。");
  EXPECT_TRUE(j["settlement"]["check"]["passed"]);
  // The month's annual declaration is stored as paid.
  ASSERT_EQ(j["payment"]["pay"].size(), 1u) << j["payment"].dump();
  bool paid = false;
  for (const nlohmann::json& d : j["payment"]["declarations"])
    paid = paid || (d["BBLB"] == "1" && d["status"] == "申报成功,扣款成功");
  EXPECT_TRUE(paid) << j["payment"]["declarations"].dump();
}

}  // namespace
}  // namespace kq::test
