#include "host/nsr_item_reader.h"

#include <cstdint>

namespace kq::host {

NsrItemReader::NsrItemReader(IDBQuery& query)
    : columns_(query, TNsrItem::ClassProps()), view_(QueryRef<IDBRowView>(&query)) {
  const PropList& props = columns_.Props();
  for (int32_t c = 0; c < columns_.Count(); ++c) {
    const int32_t p = columns_.PropertyOf(c);
    if (p < 0 || !props[p].writable || !props[p].set) continue;  // what QueryColumns::WriteRow leaves out
    const TNsrItem::Store* store = TNsrItem::StoreOf(p);
    if (!store) {
      view_ = nullptr;  // a property the plan does not know: every row the general way
      return;
    }
    plan_.push_back({c, *store});
  }
}

void NsrItemReader::Fill(TNsrItem& item) {
  const DBViewCell* row = view_ ? view_->CurrentRow() : nullptr;
  if (!row || !FillPlain(item, row)) columns_.WriteRow(item, true);
}

bool NsrItemReader::FillPlain(TNsrItem& item, const DBViewCell* row) const {
  TNsrItem::Row r;
  for (const Column& c : plan_) {
    const DBViewCell& cell = row[c.column];
    const unsigned slot = c.store.slot;
    switch (c.store.kind) {
      case TNsrItem::Store::kText:
        if (cell.kind != IDBRowCells::kText) return false;
        r.texts[slot] = std::string_view(cell.text, cell.size);
        r.textSet |= 1u << slot;
        break;
      case TNsrItem::Store::kInteger:
        if (cell.kind != IDBRowCells::kInteger || cell.integer < INT32_MIN || cell.integer > INT32_MAX) return false;
        r.integers[slot] = static_cast<int32_t>(cell.integer);
        r.integerSet |= 1u << slot;
        break;
      case TNsrItem::Store::kFlag:
        // As the texts "1" and "0" give them.
        if (cell.kind != IDBRowCells::kInteger || (cell.integer != 0 && cell.integer != 1)) return false;
        r.flags[slot] = cell.integer == 1;
        r.flagSet |= 1u << slot;
        break;
      case TNsrItem::Store::kDate:
        // No date (null or empty) keeps the item's; a date is read the general way.
        if (cell.kind != IDBRowCells::kNull && (cell.kind != IDBRowCells::kText || cell.size != 0)) return false;
        break;
    }
  }
  item.StoreRow(r);
  return true;
}

}  // namespace kq::host
