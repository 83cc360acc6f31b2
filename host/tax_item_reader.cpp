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
    if (store->kind == TTaxItem::Store::kAmount) {
      if (!amounts_.empty() && amounts_.back().slot >= store->slot) amountsInSlotOrder_ = false;
      amounts_.push_back({c, store->slot});
    } else {
      others_.push_back(plan_.back());
    }
  }
}

void TaxItemReader::WriteOther(TTaxItem& item, const Column& c) {
  const bool text = c.store.kind == TTaxItem::Store::kText || c.store.kind == TTaxItem::Store::kMonth;
  columns_.WriteUnlessEmpty(item, c.column, c.property, text);
}

void TaxItemReader::Fill(TTaxItem& item) {
  const DBViewCell* row = view_ ? view_->CurrentRow() : nullptr;
  if (!row) return columns_.WriteRow(item, true);
  if (!FillPlain(item, row)) FillEach(item, row);
}

bool TaxItemReader::FillPlain(TTaxItem& item, const DBViewCell* row) const {
  // The other cells are looked at first: a row with one not plain leaves
  // the item untouched. An amount that is not plain leaves the amounts
  // before it stored, with the values that FillEach stores again.
  TTaxItem::Row r;
  for (const Column& c : others_) {
    const DBViewCell& cell = row[c.column];
    const unsigned slot = c.store.slot;
    switch (c.store.kind) {
      case TTaxItem::Store::kText:
        if (cell.kind != IDBRowCells::kText) return false;
        r.texts[slot] = std::string_view(cell.text, cell.size);
        r.textSet |= 1u << slot;
        break;
      case TTaxItem::Store::kMonth:
        if (cell.kind != IDBRowCells::kText) return false;
        r.month = std::string_view(cell.text, cell.size);
        r.monthSet = true;
        break;
      case TTaxItem::Store::kInteger:
        if (cell.kind != IDBRowCells::kInteger || cell.integer < INT32_MIN || cell.integer > INT32_MAX) return false;
        r.integers[slot] = static_cast<int32_t>(cell.integer);
        r.integerSet |= 1u << slot;
        break;
      case TTaxItem::Store::kAmount:
        return false;  // in amounts_
    }
  }
  // hasAmount: a number cell whose amount converts.
  if (amountsInSlotOrder_ && !item.HasAmounts()) {
    // A fresh item's amounts are all 0: the row's that are not go in at
    // once, gathered in slot order.
    int64_t raw[TTaxItem::kAmountSlots];
    uint64_t slots = 0;
    int n = 0;
    for (const AmountColumn& a : amounts_) {
      const DBViewCell& cell = row[a.column];
      if (!cell.hasAmount) return false;
      if (cell.amount.raw == 0) continue;
      raw[n++] = cell.amount.raw;
      slots |= uint64_t{1} << a.slot;
    }
    item.StoreNonZeroAmounts(slots, raw);
  } else if (!item.HasAmounts()) {
    // The same over columns in another order.
    int64_t raw[TTaxItem::kAmountSlots] = {};
    for (const AmountColumn& a : amounts_) {
      const DBViewCell& cell = row[a.column];
      if (!cell.hasAmount) return false;
      raw[a.slot] = cell.amount.raw;
    }
    item.StoreAmounts(raw);
  } else {
    for (const AmountColumn& a : amounts_) {
      const DBViewCell& cell = row[a.column];
      if (!cell.hasAmount) return false;
      item.StoreAmount(a.slot, cell.amount);
    }
  }
  item.StoreRow(r);
  return true;
}

void TaxItemReader::FillEach(TTaxItem& item, const DBViewCell* row) {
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
