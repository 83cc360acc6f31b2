// Copies rows of a query of the taxpayer register (NSRJCXXZB) into
// taxpayers. Each column is mapped once, when the reader is made, to the
// store of its property in the item; a row whose every cell is of its
// store's kind goes straight in, every other row the way RowReader takes it,
// with the same values and the same messages.
#pragma once

#include <vector>

#include "host/nsr_item.h"
#include "kq/base/query_columns.h"
#include "kq/host/database.h"

namespace kq::host {

class NsrItemReader {
 public:
  explicit NsrItemReader(IDBQuery& query);
  // The query's current row into item: null cells are skipped, so are empty
  // texts of the non-text properties (they keep the item's value).
  void Fill(TNsrItem& item);

 private:
  struct Column {
    int32_t column;
    TNsrItem::Store store;
  };
  QueryColumns columns_;
  Ref<IDBRowView> view_;  // null when the host's query does not offer it
  std::vector<Column> plan_;

  // A row of plain cells (texts, integers within 32 bits, flags of 0 or 1,
  // no arrival date) into item; false, with item untouched, for any other.
  bool FillPlain(TNsrItem& item, const DBViewCell* row) const;
};

}  // namespace kq::host
