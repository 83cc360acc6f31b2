// Copies rows of a query of return rows (GZXJSBB, QNYCXJJSBB) into return
// items. Each column is mapped once, when the reader is made, to the store of
// its property in the item; a cell of the store's own kind goes straight in
// (an amount, a text, an integer within 32 bits) and every other cell the
// way RowReader takes it, with the same values and the same messages.
#pragma once

#include <vector>

#include "host/tax_item.h"
#include "kq/base/query_columns.h"
#include "kq/host/database.h"

namespace kq::host {

class TaxItemReader {
 public:
  explicit TaxItemReader(IDBQuery& query);
  // The query's current row into item: null cells are skipped, so are empty
  // texts of the non-text properties (they keep the item's value).
  void Fill(TTaxItem& item);

 private:
  struct Column {
    int32_t column;
    int32_t property;
    TTaxItem::Store store;
  };
  QueryColumns columns_;
  Ref<IDBRowView> view_;  // null when the host's query does not offer it
  std::vector<Column> plan_;
  // The plan again, split for a row of plain cells: its amount columns
  // (with the slots they mark), and the rest.
  struct AmountColumn {
    int32_t column;
    int32_t slot;
  };
  std::vector<AmountColumn> amounts_;
  bool amountsInSlotOrder_ = true;  // each amount column's slot above the one before
  std::vector<Column> others_;

  // A row whose every cell is of its store's kind (a number with its amount,
  // a text, an integer within 32 bits) into item; false for any other row,
  // which FillEach then writes whole.
  bool FillPlain(TTaxItem& item, const DBViewCell* row) const;
  // Any row, cell by cell.
  void FillEach(TTaxItem& item, const DBViewCell* row);
  // A cell the store does not take: the general way.
  void WriteOther(TTaxItem& item, const Column& c);
};

}  // namespace kq::host
