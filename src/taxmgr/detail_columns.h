// The columns of a detail statement bound once per query to the detail
// row's own fields: each amount to its slot, each text and number to its
// member. A row's cells then go straight in, and its amounts are laid out
// once a row. A cell of another kind than its field's, and a column of any
// other property, takes the query's own copy (QueryColumns::Write) with its
// conversions and messages, so a row reads as QueryColumns::WriteRow reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "kq/base/query_columns.h"
#include "kq/host/database.h"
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
  enum class Target : uint8_t { Amount, Text, KeyText, Integer, KeyInteger, Other };
  struct Column {
    int32_t column;
    int32_t property;
    Target target;
    int32_t slot;              // Amount
    CompactText Row::*text;    // Text, KeyText
    int32_t Row::*integer;     // Integer, KeyInteger
  };

  // Through the query's own copy; the amounts in hand go into the row
  // before and are taken back after.
  void WriteOther(Row& row, const Column& c, DetailAmounts& amounts);

  QueryColumns& columns_;
  Ref<IDBRowView> view_;  // null when the host's query does not offer it
  std::vector<Column> plan_;
};

}  // namespace kq
