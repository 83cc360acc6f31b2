// The certificate statistics: one entry per taxable item and rate, the
// zero-rate wage entry folded into the month's lowest rate.
#include <gtest/gtest.h>

#include "src/declare/certificate.h"
#include "tests/declare/declare_fixture.h"
#include "tests/declare/xml_doc.h"

namespace kq::test {
namespace {

THZInfo Entry(const char* zspm, int rate, int rows, double sre) {
  THZInfo e;
  e.ZSPM = zspm;
  e.SDXM = "0101";
  e.SL = Currency::FromInt(rate);
  e.ZFSRRC = rows;
  e.KJSKRC = rate == 0 ? 0 : rows;
  e.SRE = Currency::FromDouble(sre);
  return e;
}

TEST(FoldZeroRate, FoldsIntoTheLowestRateOfTheMonth) {
  struct Case {
    const char* sdyf;
    std::vector<int> rates;  // of the wage item's code, in order
    std::vector<int> after;
    int lastRows;            // rows of the folded (last) entry
    int lastWithheld;
  } cases[] = {
      {"201108", {0, 5, 10}, {10, 5}, 2, 1},   // 0 into 5
      {"201108", {0, 3}, {3, 5}, 1, 0},        // no 5 % entry: the rate-0 entry at 5
      {"201109", {0, 3, 10}, {10, 3}, 2, 1},   // 0 into 3
      {"201109", {0}, {3}, 1, 0},              // reported at 3 %
      {"201810", {3, 10}, {10, 3}, 1, 1},      // nothing to fold; the 3 % entry comes last
      {"201109", {10, 20}, {10, 20}, 1, 1},    // untouched
  };
  for (const Case& c : cases) {
    TArrayHZInfo entries;
    for (int rate : c.rates) entries.push_back(Entry("101060100", rate, 1, 100.25));
    entries.push_back(Entry("OTHER", 0, 4, 1));  // another taxable item keeps its rate 0
    FoldZeroRate(entries, "101060100", c.sdyf);
    SCOPED_TRACE(c.sdyf);
    ASSERT_EQ(entries.size(), c.after.size() + 1);
    std::vector<int> rates;
    const THZInfo* last = nullptr;
    for (const THZInfo& e : entries) {
      if (e.ZSPM == "OTHER") {
        EXPECT_EQ(e.SL, Currency{});
        EXPECT_EQ(e.ZFSRRC, 4);
        continue;
      }
      rates.push_back(static_cast<int>(e.SL.raw / 10000));
      last = &e;
    }
    EXPECT_EQ(rates, c.after);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ZFSRRC, c.lastRows);
    EXPECT_EQ(last->KJSKRC, c.lastWithheld);
    EXPECT_EQ(last->SRE, Currency::FromDouble(100.25 * c.lastRows));
  }
}

using Certificate = DeclareTest;

TEST_F(Certificate, TheFileListsOneEntryPerTaxableItemAndRate) {
  SettleStandardMonth();
  ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> annual = Stored("201403", "1");
  TArrayHZInfo entries;
  Status counted = declare().StatCertificate(annual.get(), entries);
  ASSERT_TRUE(counted.ok()) << counted.text();
  // Every row of the month in some entry; no zero-rate wage entry remains.
  int rows = 0;
  for (const THZInfo& e : entries) {
    rows += e.ZFSRRC;
    EXPECT_NE(e.SL, Currency{});
  }
  EXPECT_EQ(rows, 26);
  Status written = declare().GenerateCertificateFile(annual.get());
  ASSERT_TRUE(written.ok()) << written.text();
  XmlDoc doc(WorkFile("TaxML_I_GS_SB_010_Request.xml"));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.RootAttribute("xsi:type"), "sbbyzxxbcrequest");
  EXPECT_EQ(doc.Count("sbbyzxx"), entries.size());
  EXPECT_EQ(doc.Text("zsxmDm"), "10106");
  EXPECT_EQ(doc.Text("sbfsDm"), "32");
  EXPECT_EQ(doc.Text("sfmxsb"), "1");

  // A month without rows has nothing to certify.
  Ref<IJWRYNDSBDeclareInfo> other = Stored("201403", "2");
  Status none = declare().StatCertificate(other.get(), entries);
  EXPECT_EQ(none.code(), kErrCaught);
  EXPECT_EQ(none.text(), "统计应征凭证信息失败。原因：没有统计到有效的数据。");
}

}  // namespace
}  // namespace kq::test
