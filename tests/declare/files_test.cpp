// The business message files of a declaration: every file well-formed
// whatever the names hold, names outside GBK (or holding "?") intact in
// UTF-8, the rows and totals of the month, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "tests/declare/declare_fixture.h"
#include "tests/declare/xml_doc.h"

namespace kq::test {
namespace {

const char* const kHangul = "김민준";
const char* const kOutsideGbk = "𠀀𠀁 Ωmega";
const char* const kQuestion = "Who? Me";
const char* const kSpecial = "Smith & Sons <b> \"q\"";

class Files : public DeclareTest {
 protected:
  // The standard cast plus three taxpayers whose names and units need care,
  // settled in 201403, with the month's declarations generated.
  void SetUp() override {
    DeclareTest::SetUp();
    ImportStandardCast();
    Import(host::ImportKind::Taxpayers,
           std::string("NSRID,XM,ZZLX,ZZHM,GJ,JNRZDWMC,JNRZDWDZ,JWPQDWDZ\n") + "N005," + kOutsideGbk +
               ",2,P005,840,Smith & Sons <b>,  上海市 <1号>  ,  Paris  \n" + "N006," + kQuestion +
               ",2,P006,392,,,\n" + "N007,\"Smith & Sons <b> \"\"q\"\"\",2,P007,826,,,\n");
    Generate({"N001", "N002", "N004", "N005", "N006", "N007"});
    ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
    annual_ = Stored("201403", "1");
    ASSERT_TRUE(annual_);
  }
  Status WriteAll() {
    KQ_RETURN_IF_ERROR(declare().GenerateBusinessReportFile(annual_.get(), nullptr));
    return declare().GenerateCertificateFile(annual_.get());
  }
  Ref<IJWRYNDSBDeclareInfo> annual_;
};

TEST_F(Files, EveryFileIsWellFormedAndKeepsEveryNameInUtf8) {
  Status written = WriteAll();
  ASSERT_TRUE(written.ok()) << written.text();
  const std::vector<std::string> expected = {"TaxMLBd_BDA0610135.xml", "TaxMLBd_WJRYCJXX_v1.0.xml",
                                             "TaxMLBd_WJRYNDQSXX_v1.0.xml", "TaxML_I_GS_SB_010_Request.xml"};
  ASSERT_EQ(declare().BusinessFiles().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::filesystem::path(declare().BusinessFiles()[i]).filename(), expected[i]);
    const std::string text = WorkFile(expected[i]);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << expected[i];
    XmlDoc doc(text);
    EXPECT_TRUE(doc.ok()) << expected[i];
    EXPECT_EQ(doc.RootName(), "taxML");
    EXPECT_EQ(doc.RootNamespace(), "http://taxml.bureau.example/data/");
  }

  const std::vector<std::string> names = {"Alice O'Brien", kHangul, "Émile Durand", kOutsideGbk, kQuestion, kSpecial};
  XmlDoc file1(WorkFile(expected[0]));
  std::vector<std::string> rowNames = file1.Texts("nsrxm");
  ASSERT_EQ(rowNames.size(), 6u * 13u);
  XmlDoc file2(WorkFile(expected[1]));
  XmlDoc file3(WorkFile(expected[2]));
  for (const std::string& name : names) {
    EXPECT_EQ(std::count(rowNames.begin(), rowNames.end(), name), 13) << name;
    const std::vector<std::string> people = file2.Texts("xm");
    EXPECT_EQ(std::count(people.begin(), people.end(), name), 1) << name;
    const std::vector<std::string> settled = file3.Texts("xm");
    EXPECT_EQ(std::count(settled.begin(), settled.end(), name), 1) << name;
  }
  // Text without special characters is written as it is; other text escaped.
  const std::string raw1 = WorkFile(expected[0]);
  EXPECT_NE(raw1.find("<nsrxm>Alice O&apos;Brien</nsrxm>"), std::string::npos);
  EXPECT_NE(raw1.find(std::string("<nsrxm>") + kHangul + "</nsrxm>"), std::string::npos);
  EXPECT_NE(raw1.find("<kjywrmc>北京示例国际咨询有限公司</kjywrmc>"), std::string::npos);
  EXPECT_EQ(raw1.find("[xm"), std::string::npos);
  // The units of the personnel file: trimmed and escaped.
  EXPECT_EQ(file2.Text("dwmc"), "");
  const std::vector<std::string> units = file2.Texts("dwmc");
  EXPECT_NE(std::find(units.begin(), units.end(), "Smith & Sons <b>"), units.end());
  const std::vector<std::string> addresses = file2.Texts("dwdz");
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "上海市 <1号>"), addresses.end());
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "Paris"), addresses.end());
  // Every foreign person of the register, whether or not the settlement is filed for them.
  EXPECT_EQ(file2.Count("wjrycjxxMx"), 7u);
}

TEST_F(Files, TheWithholdingReportCarriesTheMonthsRowsAndTotals) {
  Status written = WriteAll();
  ASSERT_TRUE(written.ok()) << written.text();
  const std::string text = WorkFile("TaxMLBd_BDA0610135.xml");
  XmlDoc doc(text);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.RootAttribute("xsi:type"), "kjgrsdsbgbYwbw");
  EXPECT_EQ(doc.RootAttribute("bbh"), "v1.1");
  EXPECT_EQ(doc.RootAttribute("xsi:schemaLocation"),
            "http://taxml.bureau.example/data/ TaxMLBDA0610135_v1.1.xsd");
  EXPECT_EQ(doc.Text("kjrs"), "78");
  EXPECT_EQ(doc.Count("kjgrsdsbgbMx"), 78u);
  EXPECT_EQ(doc.Text("xh", 77), "78");
  EXPECT_EQ(doc.Text("skssqq"), "2014-03-01");
  EXPECT_EQ(doc.Text("skssqz"), "2014-03-31");
  EXPECT_EQ(doc.Text("sblxDm"), "0");
  EXPECT_EQ(doc.Text("slrDm"), "99999999999");
  EXPECT_EQ(doc.Text("sffbmsb"), "N");
  EXPECT_EQ(doc.Text("kjywrsbh"), "911101087000000001");
  EXPECT_EQ(doc.Text("zzlxdm"), "208");
  EXPECT_EQ(doc.Text("zzlxmc"), "外国护照");
  EXPECT_EQ(doc.Text("sdqjq"), "2013-01-01");
  EXPECT_EQ(doc.Text("sdqjz"), "2013-12-31");

  // Totals: the sums of the rows, and the bonus row has no expense deduction.
  Currency sre{}, ybtse{};
  const std::vector<std::string> sres = doc.Texts("sre"), ybtses = doc.Texts("ybtse"), items = doc.Texts("sdxmdm"),
                                 jcfye = doc.Texts("jcfye");
  for (size_t i = 0; i < sres.size(); ++i) {
    sre += Currency::FromDouble(std::stod(sres[i]));
    ybtse += Currency::FromDouble(std::stod(ybtses[i]));
    if (items[i] == "0103") {
      EXPECT_EQ(jcfye[i], "0");
    }
  }
  EXPECT_EQ(Currency::FromDouble(std::stod(doc.Text("hjSre"))), sre);
  EXPECT_EQ(Currency::FromDouble(std::stod(doc.Text("hjYbtse"))), ybtse);
  EXPECT_EQ(doc.Text("sl1", 0).find("0."), 0u);  // a rate as a fraction

  // The amendment of a normal declaration says so.
  annual_->SetSBLX(1);
  Status amended = declare().GenerateRptKJBGB(annual_.get(), nullptr);
  ASSERT_TRUE(amended.ok()) << amended.text();
  EXPECT_EQ(XmlDoc(WorkFile("TaxMLBd_BDA0610135.xml")).Text("sblxDm"), "1");
}

TEST_F(Files, AMonthWithoutRowsOrWithABlankDocumentStopsTheReport) {
  Ref<IJWRYNDSBDeclareInfo> other = Stored("201403", "2");
  ASSERT_TRUE(other);
  Status none = declare().GenerateBusinessReportFile(other.get(), nullptr);
  EXPECT_EQ(none.code(), kErrBusiness);
  EXPECT_EQ(none.text(), "未查询到申报数据！");
  EXPECT_TRUE(declare().BusinessFiles().empty());

  Sql("UPDATE NSRJCXXZB SET ZZHM = '  ' WHERE NSRID = 'N006'");
  Status blank = declare().GenerateBusinessReportFile(annual_.get(), nullptr);
  EXPECT_EQ(blank.code(), kErrBusiness);
  EXPECT_EQ(blank.text(), "存在异常数据，请联系服务商。");
  EXPECT_TRUE(declare().BusinessFiles().empty());
}

TEST_F(Files, ARowThatFailsWhileTheReportIsReadFailsTheReport) {
  // The register as a view whose name of one taxpayer cannot be computed:
  // the rows before it are read, then the step fails.
  Sql("ALTER TABLE NSRJCXXZB RENAME TO NSR_T");
  Sql("CREATE VIEW NSRJCXXZB AS SELECT NSRID, KJYWRID, ZZLX, ZZHM, GJ, NSRSBH, CASE WHEN NSRID = 'N007' THEN "
      "CAST(abs(-9223372036854775807 - 1) AS TEXT) ELSE XM END AS XM FROM NSR_T");
  Status failed = declare().GenerateRptKJBGB(annual_.get(), nullptr);
  EXPECT_EQ(failed.code(), kErrDatabase);
  EXPECT_EQ(failed.text(), kMsgDatabase);
  EXPECT_TRUE(declare().BusinessFiles().empty());
  // What was read before the failure stays on disk; the file is not listed.
  EXPECT_NE(WorkFile("TaxMLBd_BDA0610135.xml").find("<kjgrsdsbgbMx>"), std::string::npos);
}

TEST_F(Files, AgentTextIsEscapedEverywhere) {
  Sql("UPDATE KJYWRXX SET KJYWRMC = 'Smith & Sons <b> \"x\"', ZGSWJGMC = 'A<B', BMSBMS = 1, BMBH = 'D1', "
      "BMMC = 'R&D'");
  parts().agent->Reload();
  Status written = WriteAll();
  ASSERT_TRUE(written.ok()) << written.text();
  XmlDoc file1(WorkFile("TaxMLBd_BDA0610135.xml"));
  ASSERT_TRUE(file1.ok());
  EXPECT_EQ(file1.Text("kjywrmc"), "Smith & Sons <b> \"x\"");
  EXPECT_EQ(file1.Text("slswjgMc"), "A<B");
  EXPECT_EQ(file1.Text("sffbmsb"), "Y");
  EXPECT_EQ(file1.Text("bmbh"), "D1");
  EXPECT_EQ(file1.Text("bmmc"), "R&D");
  XmlDoc file4(WorkFile("TaxML_I_GS_SB_010_Request.xml"));
  ASSERT_TRUE(file4.ok());
  EXPECT_EQ(file4.Text("kjywrmc"), "Smith & Sons <b> \"x\"");
}

}  // namespace
}  // namespace kq::test
