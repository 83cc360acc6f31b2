// The columns of a detail statement bound once per query to the detail
// row's own fields: each amount to its slot, each text and number to its
// member. A row's cells then go straight in, and its amounts are laid out
// once a row. A row with a cell of another kind than its field's, and every
// row of a statement with a column of any other property, takes the query's
// own copy (QueryColumns::WriteRow) with its conversions and messages, so a
// row reads as WriteRow reads it. A statement with one column for each
// amount (as "SELECT *") gathers a row's amounts that are not zero straight
// from the cells; long texts met again (a summary's HZID) share one block.
#pragma once

#include <cstdint>
#include <vector>

#include "kq/base/query_columns.h"
#include "kq/base/shared_texts.h"
#include "kq/host/database.h"
#include "src/records/detail_amounts.h"
#include "src/records/tax_detail_item.h"

namespace kq {

class DetailColumns {
 public:
  // columns: mapped to the detail row's property table.
  explicit DetailColumns(QueryColumns& columns);

  QueryColumns& Columns() const { return columns_; }
  // Copies the query's current row into row; raises as WriteRow does.
  void Read(TJWRYNDSBTaxDetailItem& row);

 private:
  using Row = TJWRYNDSBTaxDetailItem;
  struct AmountColumn {
    int32_t column;
    int32_t slot;  // a DetailAmountSlot
  };
  struct TextColumn {
    int32_t column;
    CompactText Row::*text;
    bool key;  // part of the row's key: a change keeps the key read before
  };
  struct IntegerColumn {
    int32_t column;
    int32_t Row::*integer;
    bool key;
  };

  // The cells straight into the row's fields; false, with the amounts not
  // yet stored, at the first cell of another kind than its field's.
  bool ReadCells(Row& row, const DBViewCell* cells);
  // The amount columns into amounts, each over its field's; false at a
  // cell of another kind.
  bool ReadAmounts(const DBViewCell* cells, DetailAmounts& amounts) const;
  // Each slot's amount, one column each: those that are not zero, in slot
  // order, and their slots; false at a cell of another kind.
  bool ReadEveryAmount(const DBViewCell* cells, uint64_t& slots, int64_t* values) const;
  // The text and number columns into their fields; false at a cell of
  // another kind.
  bool ReadTextsAndNumbers(Row& row, const DBViewCell* cells);

  QueryColumns& columns_;
  Ref<IDBRowView> view_;  // null when the host's query does not offer it
  bool general_ = false;  // a column of another property: every row through WriteRow
  std::vector<AmountColumn> amounts_;
  // Each slot's one column, when every slot has exactly one; else empty.
  std::vector<int32_t> slotColumns_;
  SharedTexts shared_;
  std::vector<TextColumn> texts_;
  std::vector<IntegerColumn> integers_;
};

}  // namespace kq
