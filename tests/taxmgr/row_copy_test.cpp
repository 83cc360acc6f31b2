// A loaded row holds what the text of each stored cell gives its property:
// the loaders map the columns once and take numbers as numbers, and that
// must change nothing, nor the message of a value that does not fit.
#include "src/records/tax_detail_item.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

class RowCopy : public TaxManagerTest {
 protected:
  // The row as the text of every cell gives it, property by property.
  Ref<IJWRYNDSBTaxDetailItem> ByText(const std::string& hzid) {
    Ref<IDBQuery> q = parts().db->NewQuery();
    EXPECT_TRUE(q->OpenSQL("SELECT * FROM JWRYNDSBMXB WHERE HZID = '" + hzid + "'")) << q->LastErrorText();
    Ref<IJWRYNDSBTaxDetailItem> row = manager().NewDetailItem();
    Ref<IDBFieldDefs> defs = q->FieldDefs();
    for (int32_t c = 0; c < defs->Count(); ++c)
      if (row->HasProp(defs->Item(c)->Name()))
        row->SetPropTextByName(defs->Item(c)->Name(), q->Fields()->FieldByIndex(c)->AsString());
    return row;
  }

  // Every REAL column of the row set to one of the values, in turn.
  void StoreRow(const std::string& hzid, const std::vector<std::string>& values) {
    Sql("INSERT INTO JWRYNDSBMXB (KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF) VALUES (1, '" + hzid +
        "', '201301', '0101', '1', '201403')");
    host::DBResult columns = Rows("SELECT name FROM pragma_table_info('JWRYNDSBMXB') WHERE type = 'REAL'");
    ASSERT_GT(columns.rows.size(), 20u);
    for (size_t i = 0; i < columns.rows.size(); ++i)
      Sql("UPDATE JWRYNDSBMXB SET " + columns.rows[i][0].text + " = " + values[i % values.size()] +
          " WHERE HZID = '" + hzid + "'");
  }
};

TEST_F(RowCopy, EveryPropertyHoldsWhatItsTextWouldGive) {
  // Ties of ten-thousandths, digits beyond them, large and negative values,
  // integers, NULL and texts that read as numbers.
  const std::vector<std::vector<std::string>> sweeps = {
      {"1.00005", "2.00015", "-7.00025", "0.1 + 0.2", "1.15 * 3", "123456789.12345", "NULL", "20", "'12.5'"},
      {"99999999.99995", "1e-05", "5e-05", "-0.0", "1e15 / 7", "3", "2.675", "''", "0.125"},
  };
  int n = 0;
  for (const auto& values : sweeps) {
    const std::string hzid = "H" + std::to_string(++n);
    StoreRow(hzid, values);
    Ref<IJWRYNDSBTaxDetailItems> loaded;
    ASSERT_EQ(manager().LoadDetailObjectsNew(loaded, hzid, nullptr), 0) << ErrorMessage();
    ASSERT_EQ(loaded->GetCount(), 1);
    Ref<IJWRYNDSBTaxDetailItem> row = loaded->GetDetail(0);
    Ref<IJWRYNDSBTaxDetailItem> want = ByText(hzid);
    TBusinessObject* got = row->GetObject();
    for (int32_t p = 0; p < row->GetPropCount(); ++p) {
      EXPECT_EQ(row->GetPropText(p), want->GetPropText(p)) << row->GetPropName(p);
      if (got->Props()[p].kind == PropKind::Currency) {
        EXPECT_EQ(std::get<Currency>(got->GetPropValue(p)).raw,
                  std::get<Currency>(want->GetObject()->GetPropValue(p)).raw)
            << row->GetPropName(p);
      }
    }
  }
}

TEST_F(RowCopy, AValueThatDoesNotFitFailsWithThePropertysMessage) {
  const struct {
    const char* value;
    const char* message;  // a part of LastError's text
  } cases[] = {
      {"1e300", "数据过大或者过小"},
      {"'abc'", "不是正确的金额数据格式"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string hzid = "B" + std::to_string(++n);
    Sql("INSERT INTO JWRYNDSBMXB (KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF, SRE) VALUES (1, '" + hzid +
        "', '201301', '0101', '1', '201403', " + c.value + ")");
    Ref<IJWRYNDSBTaxDetailItems> loaded;
    EXPECT_EQ(manager().LoadDetailObjectsNew(loaded, hzid, nullptr), -1) << c.value;
    EXPECT_NE(ErrorMessage().find(c.message), std::string::npos) << ErrorMessage();
    EXPECT_NE(ErrorMessage().find("TJWRYNDSBTaxDetailItem.SRE"), std::string::npos) << ErrorMessage();
  }
}

}  // namespace
}  // namespace kq::test
