#include "src/taxmgr/detail_columns.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kq {

namespace {

using Row = TJWRYNDSBTaxDetailItem;

// The row's fields that a detail statement fills, by property name.
struct Field {
  const char* name;
  int32_t slot = -1;                 // an amount's
  CompactText Row::*text = nullptr;  // a text's
  int32_t Row::*integer = nullptr;   // an integer's
  bool key = false;                  // part of the row's key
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

// A text cell's bytes, or the empty text of a null; false for any other kind.
bool TextOf(const DBViewCell& cell, std::string_view& text) {
  if (cell.kind == IDBRowCells::kText) text = std::string_view(cell.text, cell.size);
  else if (cell.kind == IDBRowCells::kNull) text = {};
  else return false;
  return true;
}

// An amount cell's value: a number's amount, or 0 for a null (as the empty
// text); false for any other cell.
inline bool AmountOf(const DBViewCell& cell, int64_t& raw) {
  if ((cell.kind == IDBRowCells::kReal || cell.kind == IDBRowCells::kInteger) && cell.hasAmount) raw = cell.amount.raw;
  else if (cell.kind == IDBRowCells::kNull) raw = 0;
  else return false;
  return true;
}

}  // namespace

DetailColumns::DetailColumns(QueryColumns& columns)
    : columns_(columns), view_(QueryRef<IDBRowView>(&columns.Query())) {
  const PropList& props = columns.Props();
  for (int32_t c = 0; c < columns.Count(); ++c) {
    const int32_t p = columns.PropertyOf(c);
    if (p < 0 || !props[p].writable || !props[p].set) continue;  // as WriteRow: nothing to write
    const PropDescriptor& prop = props[p];
    bool bound = false;
    for (const Field& f : Fields()) {
      if (props.IndexOf(f.name) != p) continue;
      if (f.slot >= 0 && prop.kind == PropKind::Currency && prop.setAmount) {
        amounts_.push_back({c, f.slot});
        bound = true;
      } else if (f.text && prop.kind == PropKind::Text && prop.setText) {
        texts_.push_back({c, f.text, f.key});
        bound = true;
      } else if (f.integer && prop.kind == PropKind::Integer && prop.setInteger) {
        integers_.push_back({c, f.integer, f.key});
        bound = true;
      }
      break;
    }
    general_ = general_ || !bound;
  }
  std::vector<int32_t> slots(kDetailAmountCount, -1);
  bool once = true;  // no slot has two columns
  for (const AmountColumn& a : amounts_) {
    int32_t& column = slots[static_cast<size_t>(a.slot)];
    once = once && column < 0;
    column = a.column;
  }
  if (once && std::find(slots.begin(), slots.end(), -1) == slots.end()) slotColumns_ = std::move(slots);
}

bool DetailColumns::ReadAmounts(const DBViewCell* cells, DetailAmounts& amounts) const {
  for (const AmountColumn& a : amounts_) {
    int64_t raw;
    if (!AmountOf(cells[a.column], raw)) return false;
    amounts.*DetailAmounts::kMembers[a.slot] = Currency::FromRaw(raw);
  }
  return true;
}

bool DetailColumns::ReadEveryAmount(const DBViewCell* cells, uint64_t& slots, int64_t* values) const {
  slots = 0;
  int n = 0;
  for (int slot = 0; slot < kDetailAmountCount; ++slot) {
    int64_t raw;
    if (!AmountOf(cells[slotColumns_[static_cast<size_t>(slot)]], raw)) return false;
    if (raw == 0) continue;
    slots |= uint64_t{1} << slot;
    values[n++] = raw;
  }
  return true;
}

// Each field is written by its own columns in their order, so the fields
// end as WriteRow leaves them; a key field's change keeps a key read before.
bool DetailColumns::ReadTextsAndNumbers(Row& row, const DBViewCell* cells) {
  for (const TextColumn& t : texts_) {
    std::string_view text;
    if (!TextOf(cells[t.column], text)) return false;
    CompactText& field = row.*t.text;
    if (t.key) {
      if (field == text) continue;
      row.KeepKey();
    }
    shared_.Assign(field, text);
  }
  for (const IntegerColumn& i : integers_) {
    const DBViewCell& cell = cells[i.column];
    if (cell.kind != IDBRowCells::kInteger || cell.integer < INT32_MIN || cell.integer > INT32_MAX) return false;
    const auto value = static_cast<int32_t>(cell.integer);
    int32_t& field = row.*i.integer;
    if (field == value) continue;
    if (i.key) row.KeepKey();
    field = value;
  }
  return true;
}

bool DetailColumns::ReadCells(Row& row, const DBViewCell* cells) {
  if (slotColumns_.empty()) {
    // The amounts of columns the statement lacks stay as the row has them.
    DetailAmounts amounts = row.Amounts();
    if (!ReadAmounts(cells, amounts) || !ReadTextsAndNumbers(row, cells)) return false;
    row.ReplaceAmounts(amounts);
    return true;
  }
  uint64_t slots = 0;
  int64_t values[kDetailAmountCount];
  if (!ReadEveryAmount(cells, slots, values) || !ReadTextsAndNumbers(row, cells)) return false;
  row.ReplaceAmounts(slots, values);
  return true;
}

void DetailColumns::Read(Row& row) {
  const DBViewCell* cells =
      !general_ && view_ && &row.Props() == &columns_.Props() ? view_->CurrentRow() : nullptr;
  // Whatever ReadCells wrote before it stopped, WriteRow writes again.
  if (!cells || !ReadCells(row, cells)) columns_.WriteRow(row, false);
}

}  // namespace kq
