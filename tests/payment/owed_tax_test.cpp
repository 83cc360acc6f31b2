// The owed-tax download through the bureau simulator: one batch per accepted
// declaration with its levy items and deadline, the range messages, the
// owed-tax file's edge cases and the replies that carry no usable file.
#include <gtest/gtest.h>

#include "src/payment/owed_tax.h"
#include "src/payment/pay_values.h"
#include "tests/payment/pay_fixture.h"

namespace kq::test {
namespace {

using pay::Amount;
using pay::Date;
using pay::Integer;
using pay::Text;

class OwedTax : public PayTest {};

std::string DateText(DateTime d) { return pay::DateColumn(d); }

TEST_F(OwedTax, OneBatchPerAcceptedDeclarationWithItsLevyItemsAndDeadline) {
  const std::vector<std::string> serials = DeclareAccepted({"1"});
  // Both bounds are the same month, and the bounds are inclusive.
  Ref<ITaxPayG3PCItems> owed = Owed("201403", "201403");
  ASSERT_EQ(owed->GetCount(), 1);
  Ref<ITaxPayG3PCItem> batch = owed->Item(0);
  EXPECT_EQ(Text(batch.get(), "WYSBH"), serials[0]);
  EXPECT_EQ(Text(batch.get(), "SDYF"), "201403");
  EXPECT_EQ(Text(batch.get(), "BBLB"), "1");
  EXPECT_EQ(Integer(batch.get(), "KKFKBZ"), 0);
  EXPECT_EQ(Integer(batch.get(), "KKFKTBBZ"), 0);
  EXPECT_EQ(Text(batch.get(), "KKFHDM"), "");
  EXPECT_EQ(DateText(Date(batch.get(), "JKQX")), "2014-04-15");
  const std::string voucher = Text(batch.get(), "YZPZXH");
  EXPECT_EQ(voucher.substr(0, 2), "YZ");

  Ref<ITaxPayG3ZSPMItems> levy = batch->ZSPMItems();
  ASSERT_GE(levy->GetCount(), 1);
  // Sums the raw fixed-point values, which count ten-thousandths, so the comparison with the batch
  // totals is exact and free of rounding.
  int64_t total = 0;
  for (int32_t i = 0; i < levy->GetCount(); ++i) {
    Ref<ITaxPayG3ZSPMItem> item = levy->Item(i);
    EXPECT_EQ(Text(item.get(), "WYSBH"), serials[0]);
    EXPECT_EQ(Text(item.get(), "YZPZXH"), voucher);
    EXPECT_GT(Amount(item.get(), "YBTSE").raw, 0);
    EXPECT_EQ(Text(item.get(), "ZSXMMC"), "个人所得税");
    EXPECT_EQ(DateText(Date(item.get(), "JKQX")), "2014-04-15");
    total += Amount(item.get(), "YBTSE").raw;
  }
  // The batch carries no independent figure: its amounts must equal the sum over its levy items.
  EXPECT_EQ(Amount(batch.get(), "SJYNSE").raw, total);
  EXPECT_EQ(Amount(batch.get(), "YBTSEHJ").raw, total);
  EXPECT_EQ(Amount(batch.get(), "SJYJSE").raw, 0);
  EXPECT_EQ(Tables()["JWRYNDSBJKZB"].size(), 0u) << "the download writes nothing";

  // Asked again while unpaid, the bureau names the same voucher.
  Ref<ITaxPayG3PCItems> again = Owed("201401", "201412");
  ASSERT_EQ(again->GetCount(), 1);
  EXPECT_EQ(Text(again->Item(0).get(), "YZPZXH"), voucher);
}

TEST_F(OwedTax, NothingEligibleAnswersOneWithTheRangeMessage) {
  DeclareAccepted({"1"});
  Sql("UPDATE JWRYNDSBSBB SET KKFKBZ = 1");  // deducted: never asked again
  // The SQL changes the rows directly, so the declarations held in memory are cleared after each
  // update; otherwise the next download could still work from the old flags.
  declare().ClearDeclareInfos();
  const std::string tail = "由于连接税局网络异常，暂无法查询到您的欠税信息，请稍后点击【查询】按钮尝试重新获取。";
  struct Case {
    const char* from;
    const char* to;
    int32_t code;
    std::string message;
  } cases[] = {
      {"201403", "201403", 2006003, "[2014年03月]" + tail},
      {"201401", "201403", 2006002, "[2014年01月]至[2014年03月]" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Ref<ITaxPayG3PCItems> items = pay().CreatePCItems();
    // The list starts with one item, so a count of 0 afterwards shows that the call emptied it
    // rather than left it alone.
    items->Add(items->NewItem().get());
    // The answer 1 means there was nothing to ask for; it differs from 0 for success and -1 for a
    // failed download.
    EXPECT_EQ(pay().DownLoadMX(items, Months(c.from, c.to).get(), nullptr), 1);
    // Equal bounds give the message for a single month, different bounds the one for a range, each
    // with its own code.
    EXPECT_EQ(PayCode(), c.code);
    EXPECT_EQ(PayMessage(), c.message);
    EXPECT_EQ(items->GetCount(), 0) << "the list is emptied";
  }
  // Not yet accepted: not asked either; an empty upper bound selects nothing.
  Sql("UPDATE JWRYNDSBSBB SET KKFKBZ = 0, SBFKBZ = 5");
  declare().ClearDeclareInfos();
  Ref<ITaxPayG3PCItems> items;
  // The list is passed in as null here; the call creates it, which the check at the end relies on.
  EXPECT_EQ(pay().DownLoadMX(items, Months("201403", "201403").get(), nullptr), 1);
  Sql("UPDATE JWRYNDSBSBB SET SBFKBZ = 3");
  declare().ClearDeclareInfos();
  EXPECT_EQ(pay().DownLoadMX(items, Months("201403", "").get(), nullptr), 1);
  // An empty upper bound differs from the lower one, so it gets the code for a range.
  EXPECT_EQ(PayCode(), 2006002);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->GetCount(), 0);
}

TEST_F(OwedTax, TheFileOfTwoItemsOfOneDeclarationSkipsWhatItCannotPlace) {
  const std::vector<std::string> serials = DeclareAccepted({"1"});
  const std::string item = "<yzpzxh>V1</yzpzxh><zsswjgDm> 111 </zsswjgDm><zspmDm>101060100</zspmDm>";
  const std::string file = WriteWorkFile(
      "owed.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><yzxxGrid>"
                  "<yzxxGridlb><yzpzxh>V0</yzpzxh><ybtse>5</ybtse></yzxxGridlb>"  // no serial: skipped
                  "<yzxxGridlb><wysbh>SB_NOT_HELD</wysbh><ybtse>7</ybtse></yzxxGridlb>"  // not in the list
                  "<yzxxGridlb><wysbh>" + serials[0] + "</wysbh>" + item +
                  "<yzpzmxxh>1</yzpzmxxh><ybtse>12.346</ybtse><sl1>0.03</sl1><yjse>1.004</yjse>"
                  "<jkqx>2014-04-15</jkqx><skssqq>2013-01-01</skssqq><skssqz>2013-12-31</skssqz></yzxxGridlb>"
                  "<yzxxGridlb><wysbh>" + serials[0] + "</wysbh>" + item +
                  "<yzpzmxxh>x</yzpzmxxh><ybtse>100</ybtse><sl1>0.1</sl1><jkqx>2014-05-15</jkqx>"
                  "<skssqq>no date</skssqq></yzxxGridlb>"
                  "</yzxxGrid></r>");
  Ref<ITaxPayG3PCItems> items = pay().CreatePCItems();
  // Reads the file straight into the list without the bureau. Entries are grouped by the
  // declaration's serial, so the two with the same wysbh become one batch with two levy items.
  ASSERT_TRUE(pay::DoSaveMX(nullptr, file, nullptr, items.get()).ok());
  ASSERT_EQ(items->GetCount(), 1);
  Ref<ITaxPayG3PCItem> batch = items->Item(0);
  EXPECT_EQ(Text(batch.get(), "YZPZXH"), "V1");
  // Each amount is rounded to cents before it is added: 12.346 becomes 12.35, or 123500 raw, and
  // 100 is 1000000 raw.
  EXPECT_EQ(Amount(batch.get(), "SJYNSE").raw, 1123500) << "12.35 + 100.00";
  // Only the first item has a yjse, 1.004, which rounds to 1.00; the missing one adds nothing.
  EXPECT_EQ(Amount(batch.get(), "YJSEHJ").raw, 10000);
  EXPECT_EQ(DateText(Date(batch.get(), "JKQX")), "2014-05-15") << "the deadline of the last item";
  Ref<ITaxPayG3ZSPMItems> levy = batch->ZSPMItems();
  ASSERT_EQ(levy->GetCount(), 2);
  EXPECT_EQ(Amount(levy->Item(0).get(), "YBTSE").raw, 123500);
  // The file gives the rate as a fraction and the item holds it in percent: 0.03 becomes 3.00, raw
  // 30000, and the 0.1 of the second item becomes 10.00, raw 100000.
  EXPECT_EQ(Amount(levy->Item(0).get(), "SL").raw, 30000) << "3.00 percent";
  // The blanks around the value in the file are trimmed.
  EXPECT_EQ(Text(levy->Item(0).get(), "ZSSWJGDM"), "111");
  // The text "x" is no number, and -1 marks that.
  EXPECT_EQ(Integer(levy->Item(1).get(), "YZPZMXXH"), -1);
  EXPECT_EQ(Amount(levy->Item(1).get(), "SL").raw, 100000);
  // A text that isn't a date becomes this fixed early date and doesn't fail the file.
  EXPECT_EQ(DateText(Date(levy->Item(1).get(), "SKSSQ_Q")), "0100-01-01");
}

TEST_F(OwedTax, RepliesWithoutAUsableFileFail) {
  DeclareAccepted({"1"});
  const std::string range = "[2014年03月]由于连接税局网络异常，暂无法查询到您的欠税信息，请稍后点击【查询】按钮尝试重新获取。";
  struct Case {
    const char* form;
    int32_t code;
    std::string message;
  } cases[] = {
      {"no-files", 2006003, range},
      {"no-head", 2006003, range},
      {"malformed", 2006004, "获取欠税明细信息失败，未找到欠税明细文件！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    SetPaymentAnswer("6043", c.form);
    Ref<ITaxPayG3PCItems> items;
    // A declaration was eligible and the bureau was asked, so a reply without a usable file is a
    // failure, -1, even where the message is the same as for nothing eligible, which answers 1.
    EXPECT_EQ(pay().DownLoadMX(items, Months("201403", "201403").get(), nullptr), -1);
    EXPECT_EQ(PayCode(), c.code);
    EXPECT_EQ(PayMessage(), c.message);
  }
  SetAnswer("6043", 9001, "局端繁忙");
  Ref<ITaxPayG3PCItems> items;
  EXPECT_EQ(pay().DownLoadMX(items, Months("201403", "201403").get(), nullptr), -1);
  // An error reported by the bureau is passed on with its own code and text, not replaced by one
  // of the download's messages.
  EXPECT_EQ(PayCode(), 9001);
  EXPECT_EQ(PayMessage(), "局端繁忙");

  const std::string bad = WriteWorkFile("bad.xml", "<r><other/></r>");
  // Readable XML without the expected grid has its own code; a file that isn't there shares
  // 2006004 with the malformed reply above.
  EXPECT_EQ(pay::DoSaveMX(nullptr, bad, nullptr, items.get()).code(), 2006005);
  EXPECT_EQ(pay::DoSaveMX(nullptr, bad + ".missing", nullptr, items.get()).code(), 2006004);
}

TEST_F(OwedTax, AFailingStatementWritesNothingAndFailsTheDownload) {
  DeclareAccepted({"1"});
  const TableContents before = Tables();
  // Repeats the download with a different statement failing each time. The declarations are
  // cleared before each run, so every run has to read them from the database again and passes
  // through the same statements.
  WalkEveryStatement(
      *parts().db, 50, [&] { declare().ClearDeclareInfos(); },
      [&] {
        Ref<ITaxPayG3PCItems> items;
        return pay().DownLoadMX(items, Months("201403", "201403").get(), nullptr);
      },
      [&](int k, int32_t result, bool fired) {
        SCOPED_TRACE(k);
        // A run that the failure hit must return -1, and one that it missed must succeed, which
        // shows the earlier failures left nothing behind that blocks a later download.
        EXPECT_EQ(result, fired ? -1 : 0) << PayMessage();
        if (fired) {
          EXPECT_EQ(PayCode(), kErrCaught) << PayMessage();
        }
        // Checked for successful runs as well, since the download only reads.
        EXPECT_EQ(Tables(), before);
      });
}

}  // namespace
}  // namespace kq::test
