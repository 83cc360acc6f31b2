#include "src/taxmgr/detail_columns.h"

#include <cstdint>
#include <string_view>

#include "src/records/detail_amounts.h"

namespace kq {

namespace {

using Row = TJWRYNDSBTaxDetailItem;

// The row's fields that a detail statement fills, by property name.
struct Field {
  const char* name;
  int32_t slot = -1;                 // an amount's
  CompactText Row::*text = nullptr;  // a text's
  int32_t Row::*integer = nullptr;   // an integer's
  bool key = false;                  // part of the row's key: a change keeps the key read before
};

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> f = {
        {"KJYWRID", -1, nullptr, &Row::KJYWRID, true},
        {"HZID", -1, &Row::HZID, nullptr, true},
        {"SDYF", -1, &Row::SDYF},
        {"MXSDYF", -1, &Row::MXSDYF, nullptr, true},
        {"SDXM", -1, &Row::SDXM, nullptr, true},
        {"BBLB", -1, &Row::BBLB},
        {"JZBL", -1, &Row::JZBL},
        {"Tag", -1, &Row::Tag},
        {"SKFDFS", -1, nullptr, &Row::SKFDFS},
        {"JSGS", -1, nullptr, &Row::JSGS},
        {"XHBS", -1, nullptr, &Row::XHBS},
    };
#define KQ_AMOUNT_FIELD_OF(name) f.push_back({#name, k##name});
    KQ_DETAIL_AMOUNTS(KQ_AMOUNT_FIELD_OF)
#undef KQ_AMOUNT_FIELD_OF
    return f;
  }();
  return fields;
}

}  // namespace

DetailColumns::DetailColumns(QueryColumns& columns)
    : columns_(columns), view_(QueryRef<IDBRowView>(&columns.Query())) {
  const PropList& props = columns.Props();
  for (int32_t c = 0; c < columns.Count(); ++c) {
    const int32_t p = columns.PropertyOf(c);
    if (p < 0 || !props[p].writable || !props[p].set) continue;  // as WriteRow: nothing to write
    const PropDescriptor& prop = props[p];
    Column column{c, p, Target::Other, -1, nullptr, nullptr};
    for (const Field& f : Fields()) {
      if (props.IndexOf(f.name) != p) continue;
      if (f.slot >= 0 && prop.kind == PropKind::Currency && prop.setAmount) {
        column.target = Target::Amount;
        column.slot = f.slot;
      } else if (f.text && prop.kind == PropKind::Text && prop.setText) {
        column.target = f.key ? Target::KeyText : Target::Text;
        column.text = f.text;
      } else if (f.integer && prop.kind == PropKind::Integer && prop.setInteger) {
        column.target = f.key ? Target::KeyInteger : Target::Integer;
        column.integer = f.integer;
      }
      break;
    }
    plan_.push_back(column);
  }
}

void DetailColumns::WriteOther(Row& row, const Column& c, DetailAmounts& amounts) {
  row.ReplaceAmounts(amounts);
  columns_.Write(row, c.column, c.property);
  amounts = row.Amounts();
}

void DetailColumns::Read(Row& row) {
  const DBViewCell* cells = view_ && &row.Props() == &columns_.Props() ? view_->CurrentRow() : nullptr;
  if (!cells) return columns_.WriteRow(row, false);
  // The amounts of columns the statement lacks stay as the row has them.
  DetailAmounts amounts = row.Amounts();
  for (const Column& c : plan_) {
    const DBViewCell& cell = cells[c.column];
    switch (c.target) {
      case Target::Amount:
        if (cell.kind == IDBRowCells::kNull) {
          amounts.*DetailAmounts::kMembers[c.slot] = Currency{};  // as the empty text
        } else if ((cell.kind == IDBRowCells::kReal || cell.kind == IDBRowCells::kInteger) && cell.hasAmount) {
          amounts.*DetailAmounts::kMembers[c.slot] = cell.amount;
        } else {
          WriteOther(row, c, amounts);
        }
        break;
      case Target::Text:
      case Target::KeyText: {
        std::string_view text;
        if (cell.kind == IDBRowCells::kText) text = std::string_view(cell.text, cell.size);
        else if (cell.kind != IDBRowCells::kNull) {
          WriteOther(row, c, amounts);
          break;
        }
        CompactText& field = row.*c.text;
        if (c.target == Target::KeyText) {
          if (field == text) break;
          row.KeepKey();
        }
        field = text;
        break;
      }
      case Target::Integer:
      case Target::KeyInteger: {
        if (cell.kind != IDBRowCells::kInteger || cell.integer < INT32_MIN || cell.integer > INT32_MAX) {
          WriteOther(row, c, amounts);
          break;
        }
        const auto value = static_cast<int32_t>(cell.integer);
        int32_t& field = row.*c.integer;
        if (c.target == Target::KeyInteger) {
          if (field == value) break;
          row.KeepKey();
        }
        field = value;
        break;
      }
      case Target::Other:
        WriteOther(row, c, amounts);
        break;
    }
  }
  row.ReplaceAmounts(amounts);
}

}  // namespace kq
