// The payment lists exported to the host's templates, read back through an
// independent reader: the detail sheet's batch and levy rows with the months
// at the head, the two query sheets, the notice file, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/export_info.h"
#include "host/tax_pay_items.h"
#include "kq/base/file_system.h"
#include "src/payment/pay_register.h"
#include "src/payment/pay_values.h"
#include "tests/host/xlsx_reader.h"
#include "tests/payment/pay_fixture.h"

namespace kq::test {
namespace {

using pay::SetAmount;
using pay::SetDate;
using pay::SetText;

// Each export gets its own file name in dir_, so the sheets of one test can't be taken for
// another's.
class PayExport : public PayTest {
 protected:
  // Two batches, the later month first, of two levy items each.
  Ref<ITaxPayG3PCItems> TwoBatches() {
    // The declaration has to come first: Owed downloads what is due for 201403, and the one
    // declared category gives the one batch checked below.
    DeclareAccepted({"1"});
    Ref<ITaxPayG3PCItems> items = Owed("201403", "201403");
    EXPECT_EQ(items->GetCount(), 1);
    // The second batch is a copy that differs only in its month. It goes in behind 201403, so the
    // list runs against the calendar, and an export that took its first and last items as the
    // range would print the months at the head the wrong way round.
    Ref<ITaxPayG3PCItem> earlier = items->NewItem();
    earlier->AssignFrom(items->Item(0).get());
    SetText(earlier.get(), "SDYF", "201312");
    items->Add(earlier.get());
    for (int32_t b = 0; b < 2; ++b) {
      Ref<ITaxPayG3ZSPMItems> levies = items->Item(b)->ZSPMItems();
      // The downloaded levy items give way to known ones, so that row positions and amounts can be
      // checked exactly.
      levies->Clear();
      for (int j = 0; j < 2; ++j) {
        Ref<ITaxPayG3ZSPMItem> z = levies->AddNew();
        SetText(z.get(), "ZSPMMC", j == 0 ? "工资薪金所得" : "全年一次性奖金");
        SetAmount(z.get(), "SL", Currency::FromInt(3));
        // j makes the two amounts differ, 12.50 and 13.50, so a check of 13.50 also proves which
        // of the two items a row holds.
        SetAmount(z.get(), "YBTSE", Currency::FromDouble(12.5 + j));
        SetAmount(z.get(), "SJSE", Currency::FromInt(7));
        SetDate(z.get(), "SKSSQ_Q", DateTime(41275));  // 2013-01-01
        SetDate(z.get(), "SKSSQ_Z", DateTime(41639));  // 2013-12-31
        SetDate(z.get(), "JKQX", DateTime(41729));     // 2014-03-31
      }
    }
    return items;
  }
  // The list travels as a plain IUnknown, so the manager has to find out from the object itself
  // whether it suits the kind. Returns the manager's result; its code and message are then read
  // through PayCode and PayMessage.
  int32_t Export(const std::string& kind, Ref<IUnknown> data, const std::string& out) {
    Ref<host::ExportInfo> info = MakeRef<host::ExportInfo>(kind, data, out);
    return pay().ExprotObjects(info.get(), nullptr);
  }
};

TEST_F(PayExport, TheDetailSheetHasEachBatchFollowedByItsLevyItems) {
  Ref<ITaxPayG3PCItems> items = TwoBatches();
  const std::string out = dir_ / "jkmx.xlsx";
  ASSERT_EQ(Export("JKMX", Ref<IUnknown>(items.get()), out), 0) << PayMessage();
  // After a successful export code 2 goes with a message that is the path of the notice file, not
  // the notice itself, which is why the message is opened as a file next.
  ASSERT_EQ(PayCode(), 2);
  std::string notice;
  ASSERT_TRUE(Files().ReadFile(PayMessage(), &notice).ok());
  EXPECT_EQ(notice, "保存成功。文件路径：" + out);  // UTF-8, no byte order mark

  XlsxReader book(out);
  ASSERT_TRUE(book.ok());
  // Cells are addressed as sheet, column, row, counted from 0. The head shows the earliest month
  // and then the latest, whatever the order of the list.
  EXPECT_EQ(book.Text(0, 6, 1), "2013年12月");
  EXPECT_EQ(book.Text(0, 8, 1), "2014年03月");
  EXPECT_FALSE(book.Text(0, 2, 1).empty());
  // Batches start at row 3 and each takes one row plus one per levy item: the first fills rows 3
  // to 5, the second 6 to 8, and row 9 must be blank.
  EXPECT_EQ(book.Text(0, 0, 3), "1");
  EXPECT_EQ(book.Text(0, 1, 3), "2014年03月");
  EXPECT_EQ(book.Text(0, 2, 3), pay::GetReportName(items->Item(0).get()));
  EXPECT_EQ(book.Text(0, 3, 4), "工资薪金所得");
  EXPECT_EQ(book.Text(0, 4, 4), "3.00%");
  EXPECT_EQ(book.Text(0, 5, 4), "2013-01-01");
  EXPECT_EQ(book.Text(0, 7, 5), "13.50");
  // Levy rows leave the number column empty, so the numbering counts batches only: row 6 carries
  // 2, not 4.
  EXPECT_EQ(book.Text(0, 0, 4), "");
  EXPECT_EQ(book.Text(0, 0, 6), "2");
  EXPECT_EQ(book.Text(0, 1, 6), "2013年12月");
  EXPECT_EQ(book.Text(0, 3, 8), "全年一次性奖金");
  EXPECT_EQ(book.Text(0, 0, 9), "");
}

TEST_F(PayExport, TheQuerySheetsHaveARowPerBatchOrLevyItem) {
  Ref<ITaxPayG3PCItems> items = TwoBatches();
  const std::string pc = dir_ / "pc.xlsx";
  ASSERT_EQ(Export("LSCX_PC", Ref<IUnknown>(items.get()), pc), 0) << PayMessage();
  XlsxReader batches(pc);
  ASSERT_TRUE(batches.ok());
  // One heading row, then one row per batch in list order, so the second batch stands in row 2.
  EXPECT_EQ(batches.Text(0, 0, 2), "2");
  EXPECT_EQ(batches.Text(0, 1, 2), "2013年12月");
  // The sheet shows the name of the deduction flag, compared here with what the batch itself
  // answers for its flag.
  EXPECT_EQ(batches.Text(0, 6, 1), items->Item(0)->KKFKBZName(pay::Integer(items->Item(0).get(), "KKFKBZ")));
  // The reader tells number cells from text; this column has to stay numeric.
  EXPECT_TRUE(batches.At(0, 3, 1).number);

  // The levy items of both batches go into one flat list, batch by batch. Rows 1 and 2 are
  // therefore the first batch's and rows 3 and 4 the second's, which puts 13.50 in row 2 and
  // leaves row 5 blank.
  Ref<host::TaxPayZSPMItems> levies = MakeRef<host::TaxPayZSPMItems>();
  for (int32_t b = 0; b < 2; ++b)
    for (int32_t j = 0; j < 2; ++j) levies->Add(items->Item(b)->ZSPMItems()->Item(j).get());
  const std::string mx = dir_ / "mx.xlsx";
  ASSERT_EQ(Export("LSCX_MX", Ref<IUnknown>(static_cast<ITaxPayG3ZSPMItems*>(levies.get())), mx), 0) << PayMessage();
  XlsxReader rows(mx);
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows.Text(0, 0, 4), "全年一次性奖金");
  EXPECT_EQ(rows.Text(0, 1, 1), "3.00%");
  EXPECT_EQ(rows.Text(0, 4, 2), "13.50");
  EXPECT_EQ(rows.Text(0, 5, 1), "7.00");
  EXPECT_EQ(rows.Text(0, 6, 1), "2014-03-31");
  EXPECT_EQ(rows.Text(0, 0, 5), "");
}

TEST_F(PayExport, RefusalsNameTheirCauseAndWriteNothing) {
  Ref<ITaxPayG3PCItems> items = TwoBatches();
  EXPECT_EQ(pay().ExprotObjects(nullptr, nullptr), -1);
  EXPECT_EQ(PayMessage(), "参数[AInfo]为空)");
  EXPECT_EQ(Export("JKMX", nullptr, dir_ / "a.xlsx"), -1);
  EXPECT_EQ(PayMessage(), "数据集对象为空。");
  // A batch list is a valid object but the wrong one for this kind, which wants levy items; the
  // message differs from that for a null object.
  EXPECT_EQ(Export("LSCX_MX", Ref<IUnknown>(items.get()), dir_ / "b.xlsx"), -1);
  EXPECT_EQ(PayMessage(), "数据集对象不正确。");
  EXPECT_EQ(Export("NONE", Ref<IUnknown>(items.get()), dir_ / "c.xlsx"), -1);
  EXPECT_EQ(PayCode(), 1);
  Ref<ITaxPayG3PCItems> empty = pay().CreatePCItems();
  EXPECT_EQ(Export("JKMX", Ref<IUnknown>(empty.get()), dir_ / "d.xlsx"), -1);
  EXPECT_EQ(PayCode(), 1) << "no notice of an earlier export stands";
  // The folder doesn't exist, so this fails only at the writing. Just the start of the message is
  // compared, and the file is left out of the loop below because it has nowhere to be.
  EXPECT_EQ(Export("JKMX", Ref<IUnknown>(items.get()), dir_ / "missing/e.xlsx"), -1);
  EXPECT_EQ(PayMessage().rfind("写文件失败", 0), 0u) << PayMessage();
  for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx", "d.xlsx"})
    EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
}

}  // namespace
}  // namespace kq::test
