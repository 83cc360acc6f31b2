// A detail row's insert and update texts: our own record is written from its
// fields, any other implementation through the interface; both give the
// same text, with amounts, integers and quoted texts at their edges.
#include <gtest/gtest.h>

#include <string>

#include "kq/base/business_object.h"
#include "src/frame/services.h"
#include "src/records/settlement_store.h"
#include "src/records/tax_detail_item.h"
#include "tests/records/records_test_support.h"

namespace kq::test {
namespace {

// A row the statements can only read through its interface.
class ForeignRow : public TJWRYNDSBTaxDetailItem {
 public:
  // A null object keeps the statements from reaching the inherited record's fields directly.
  // SetFields still works on such a row, but AmountProp does not, as it calls through GetObject.
  TBusinessObject* GetObject() override { return nullptr; }
};

class DetailRowStatements : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }
};

TEST_F(DetailRowStatements, OwnAndForeignRowsGiveTheSameTexts) {
  // Amounts are written with two decimals, halves rounded away from zero: 0.005 gives 0.01, -0.005
  // gives -0.01, and -0.0049 gives 0.00 without a minus sign. A quote inside a text is doubled, so
  // the one-character text ' becomes '''' with its enclosing quotes.
  const struct {
    const char* name;
    Fields fields;
    // An empty part is found in any text and only fills the array; leaving an entry out would make
    // it a null pointer, which find cannot take.
    const char* parts[4];  // in the insert text, each
  } cases[] = {
      {"zero amounts, empty texts", {{"SDXM", "0101"}, {"MXSDYF", ""}, {"JZBL", ""}, {"SDYF", ""}, {"BBLB", ""}},
       {"'', '0101', '', 0.00", "0.00, 0.00, 0.00", "''", "0.00"}},
      {"quotes",
       {{"HZID", "O'Brien"}, {"MXSDYF", "2013'01"}, {"SDXM", "'"}, {"JZBL", "''"}, {"SDYF", "201403'"}},
       {"'O''Brien', '2013''01', ''''", "''''''", "'201403'''", "(0, "}},
      {"rounding at the half cent",
       {{"SDXM", "0101"}, {"JNJZTS", "0.005"}, {"JWGXTS", "-0.005"}, {"JWGRXJTS", "0.0049"}, {"JWPXTS", "-0.0049"},
        {"QTTS", "99.995"}, {"YBTSE", "-20.0049"}},
       {"0.01, -0.01, 0.00, 0.00, 100.00", "-20.00", "", ""}},
      {"digit counts and large values",
       {{"SDXM", "0101"}, {"JNJZTS", "1"}, {"JWGXTS", "12.3"}, {"JWGRXJTS", "123.45"}, {"JWPXTS", "1234.56"},
        {"QTTS", "-98765.4321"}, {"SRE", "123456789.1234"}, {"MSXMHJ", "922337203685477.5807"}},
       {"1.00, 12.30, 123.45, 1234.56, -98765.43", "123456789.12", "922337203685477.58", ""}},
      {"integers", {{"SDXM", "0101"}, {"KJYWRID", "-7"}, {"SKFDFS", "-2147483648"}, {"JSGS", "2147483647"}},
       {"(-7, ", "-2147483648", "2147483647", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TJWRYNDSBTaxDetailItem> own = MakeRef<TJWRYNDSBTaxDetailItem>();
    Ref<ForeignRow> foreign = MakeRef<ForeignRow>();
    SetFields(own.get(), c.fields);
    SetFields(foreign.get(), c.fields);
    const std::string insert = InsertDetailSQL(own.get());
    EXPECT_EQ(InsertDetailSQL(foreign.get()), insert);
    EXPECT_EQ(UpdateDetailSQL(foreign.get()), UpdateDetailSQL(own.get()));
    // Only our own row's insert text is searched, since the foreign one has just been compared
    // with it; the update texts are compared only with each other.
    for (const char* part : c.parts) EXPECT_NE(insert.find(part), std::string::npos) << part << "\n" << insert;
  }
}

TEST_F(DetailRowStatements, TheUpdateEndsWithTheRowsKeyAndFilter) {
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
  SetFields(row.get(), {{"KJYWRID", "3"}, {"HZID", "H'1"}, {"SDXM", "0400"}, {"MXSDYF", "201312"},
                        {"SDYF", "201403"}, {"SRE", "10.5"}});
  const std::string update = UpdateDetailSQL(row.get());
  EXPECT_NE(update.find("SRE = 10.50, "), std::string::npos) << update;
  const std::string end = "SDYF = '201403',MXSDYF = '201312' WHERE KJYWRID = 3 AND HZID = 'H''1' AND SDXM = '0400' ";
  // Stops the test when the text is too short: the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(update.size(), end.size());
  EXPECT_EQ(update.substr(update.size() - end.size()), end);
}

}  // namespace
}  // namespace kq::test
