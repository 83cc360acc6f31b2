#include "host/tax_item_reader.h"

#include <cstdint>

namespace kq::host {

TaxItemReader::TaxItemReader(IDBQuery& query)
    : columns_(query, TTaxItem::ClassProps()), view_(QueryRef<IDBRowView>(&query)) {
  const PropList& props = columns_.Props();
  for (int32_t c = 0; c < columns_.Count(); ++c) {
    const int32_t p = columns_.PropertyOf(c);
    if (p < 0 || !props[p].writable || !props[p].set) continue;  // what QueryColumns::WriteRow leaves out
    const TTaxItem::Store* store = TTaxItem::StoreOf(p);
    if (!store) {
      view_ = nullptr;  // a property the plan does not know: every row the general way
      return;
    }
    plan_.push_back({c, p, *store});
  }
}

void TaxItemReader::WriteOther(TTaxItem& item, const Column& c) {
  const bool text = c.store.kind == TTaxItem::Store::kText || c.store.kind == TTaxItem::Store::kMonth;
  columns_.WriteUnlessEmpty(item, c.column, c.property, text);
}

void TaxItemReader::Fill(TTaxItem& item) {
  const DBViewCell* row = view_ ? view_->CurrentRow() : nullptr;
  if (!row) return columns_.WriteRow(item, true);
  for (const Column& c : plan_) {
    const DBViewCell& cell = row[c.column];
    // Most cells are amounts, and most of those 0: taken first.
    if (c.store.kind == TTaxItem::Store::kAmount && cell.hasAmount &&
        (cell.kind == IDBRowCells::kReal || cell.kind == IDBRowCells::kInteger)) {
      item.StoreAmount(c.store.slot, cell.amount);
      continue;
    }
    if (cell.kind == IDBRowCells::kNull) continue;
    switch (c.store.kind) {
      case TTaxItem::Store::kAmount:
        break;
      case TTaxItem::Store::kText:
        if (cell.kind == IDBRowCells::kText) {
          item.StoreText(c.store.slot, std::string_view(cell.text, cell.size));
          continue;
        }
        break;
      case TTaxItem::Store::kMonth:
        if (cell.kind == IDBRowCells::kText) {
          item.StoreMonth(std::string_view(cell.text, cell.size));
          continue;
        }
        break;
      case TTaxItem::Store::kInteger:
        if (cell.kind == IDBRowCells::kInteger && cell.integer >= INT32_MIN && cell.integer <= INT32_MAX) {
          item.StoreInteger(c.store.slot, static_cast<int32_t>(cell.integer));
          continue;
        }
        break;
    }
    WriteOther(item, c);
  }
}

}  // namespace kq::host
