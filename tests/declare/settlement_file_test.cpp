// File 3, the settlement details: every stored row of the month's summaries
// as stored, wages rows by month and the bonus row last, with the bureau's
// codes of the burden mode and the donation kind; a file that cannot be
// written fails the file.
#include <gtest/gtest.h>

#include <set>

#include "kq/base/faulty_files.h"
#include "tests/declare/declare_fixture.h"
#include "tests/declare/xml_doc.h"

namespace kq::test {
namespace {

constexpr const char* kFile = "TaxMLBd_WJRYNDQSXX_v1.0.xml";

class SettlementFile : public DeclareTest {
 protected:
  void SetUp() override {
    DeclareTest::SetUp();
    SettleStandardMonth();
    ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
    annual_ = Stored("201403", "1");
    ASSERT_TRUE(annual_);
  }
  Ref<IJWRYNDSBDeclareInfo> annual_;
};

TEST_F(SettlementFile, DeclaresTheStoredRowsInOrderWithTheBureausCodes) {
  // A stored row changed behind the manager's back: the file declares what
  // is stored.
  Sql("UPDATE JWRYNDSBMXB SET QTFY = 12.34, JZBL = '1', SKFDFS = 3 WHERE MXSDYF = '201305' AND SDXM = '0101' AND "
      "HZID = (SELECT WYID FROM JWRYNDSBHZB WHERE NSRID = 'N001')");
  Status written = declare().GenerateRptJSWJRNDSBXX(annual_.get(), nullptr);
  ASSERT_TRUE(written.ok()) << written.text();
  XmlDoc doc(WorkFile(kFile));
  ASSERT_TRUE(doc.ok());
  const std::vector<std::string> taxpayers = doc.Texts("nsrId");
  ASSERT_EQ(taxpayers.size(), 2u);
  EXPECT_EQ(doc.Count("wjryndqsFjxxlb"), 2u);
  const std::vector<std::string> names = doc.Texts("xm");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"Alice O'Brien", "김민준"}));  // a name outside GBK intact

  const std::vector<std::string> months = doc.Texts("mxsdyf");
  const std::vector<std::string> items = doc.Texts("sdxm");
  const std::vector<std::string> ids = doc.Texts("sbId");
  const std::vector<std::string> others = doc.Texts("qtfy");
  const std::vector<std::string> modes = doc.Texts("skfdfsDm");
  const std::vector<std::string> modeNames = doc.Texts("skfdfsmc");
  const std::vector<std::string> donations = doc.Texts("jzbl");
  ASSERT_EQ(months.size(), 26u);
  for (size_t s = 0; s < 2; ++s) {
    const std::string wyid = Rows("SELECT WYID FROM JWRYNDSBHZB WHERE NSRID = '" + taxpayers[s] + "'").rows[0][0].text;
    for (size_t r = 0; r < 13; ++r) {
      const size_t i = s * 13 + r;
      SCOPED_TRACE(taxpayers[s] + " row " + std::to_string(r));
      EXPECT_EQ(ids[i], wyid);
      EXPECT_EQ(items[i], r < 12 ? "0101" : "0103");  // the host's bureau codes of the items
      if (r < 12) {
        EXPECT_EQ(months[i], "2013" + std::string(r < 9 ? "0" : "") + std::to_string(r + 1));
      }
      const bool edited = taxpayers[s] == "N001" && r == 4;
      EXPECT_EQ(others[i], edited ? "12.34" : "0.00");
      EXPECT_EQ(modes[i], edited ? "04" : "01");
      EXPECT_EQ(modeNames[i], edited ? "雇主比例负担" : "含税");
      EXPECT_EQ(donations[i], edited ? "01" : "02");
    }
  }
}

TEST_F(SettlementFile, AMonthWithoutSettlementsIsAnEmptyBody) {
  Sql("DELETE FROM JWRYNDSBMXB");
  Status written = declare().GenerateRptJSWJRNDSBXX(annual_.get(), nullptr);
  ASSERT_TRUE(written.ok()) << written.text();
  XmlDoc doc(WorkFile(kFile));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.Count("wjryndqsFjxxlb"), 0u);
  EXPECT_EQ(doc.Count("body"), 1u);
}

// A settlement whose taxpayer is not in the register cannot be declared
// with its person: the file fails rather than leave it out.
TEST_F(SettlementFile, ASettlementWithoutItsTaxpayerFailsTheFile) {
  Sql("DELETE FROM NSRJCXXZB WHERE NSRID = 'N002'");
  Status written = declare().GenerateRptJSWJRNDSBXX(annual_.get(), nullptr);
  EXPECT_EQ(written.code(), kErrBusiness);
  EXPECT_EQ(written.text(), TJWRYNDSBDeclareManager::kMsgAnomaly);
  EXPECT_TRUE(declare().BusinessFiles().empty());
}

// Every file operation of the file fails in turn: the file fails with the
// cause and is not listed among the business files.
TEST_F(SettlementFile, AFileThatCannotBeWrittenFailsTheFile) {
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const size_t listed = declare().BusinessFiles().size();
    FaultyFiles faulty;
    faulty.FailAt(k);
    const Status written = declare().GenerateRptJSWJRNDSBXX(annual_.get(), nullptr);
    EXPECT_EQ(written.ok(), !faulty.Fired());
    EXPECT_EQ(declare().BusinessFiles().size(), listed + (written.ok() ? 1 : 0));
    if (!written.ok()) {
      EXPECT_FALSE(written.text().empty());
    }
    if (!faulty.Fired()) break;
  }
}

}  // namespace
}  // namespace kq::test
