#include "src/records/tax_detail_items.h"

#include <algorithm>
#include <exception>

#include "kq/base/exact_cast.h"

#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_keys.h"

namespace kq {

using Rows = TJWRYNDSBTaxDetailItems;

namespace {

// The rows of one summary: a new collection makes room for them at once.
constexpr size_t kSummaryRows = 13;

const TJWRYNDSBTaxDetailItem* OwnRow(IJWRYNDSBTaxDetailItem* row) {
  return ExactCast<const TJWRYNDSBTaxDetailItem>(static_cast<const TBusinessObject*>(row->GetObject()));
}

uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }

// The hash of a row's key; a row of another class answers its key's text.
uint32_t KeyTag(IJWRYNDSBTaxDetailItem* row) {
  if (const TJWRYNDSBTaxDetailItem* own = OwnRow(row)) return TagOf(own->KeyHash());
  return TagOf(DetailKeyHash(row->GetUniqueID()));
}

bool HoldsKey(IJWRYNDSBTaxDetailItem* row, std::string_view key) {
  if (const TJWRYNDSBTaxDetailItem* own = OwnRow(row)) return own->HasKey(key);
  return row->GetUniqueID() == key;
}

}  // namespace

int32_t Rows::Add(IUnknown* item) {
  if (GetCount() == 0) {
    Reserve(kSummaryRows);
    entries_.reserve(kSummaryRows);
  }
  const int32_t position = ItemsImpl::Add(item);
  entries_.push_back(Entry{});
  return position;
}

void Rows::SetItem(int32_t index, IUnknown* item) {
  ItemsImpl::SetItem(index, item);
  // The new entry was not entered with AddItem.
  uint32_t& entered = entries_[static_cast<size_t>(index)].entered;
  if (entered != 0) indexed_ = false;
  entered = 0;
}

void Rows::Clear() {
  entries_.clear();
  lastEntered_ = 0;
  slots_.clear();
  slotsUsed_ = 0;
  indexed_ = false;
  while (GetCount() > 0) ItemsImpl::Delete(GetCount() - 1);
}

void Rows::Delete(int32_t index) {
  ItemsImpl::Delete(index);
  entries_.erase(entries_.begin() + index);
  indexed_ = false;  // the positions after it moved
}

void Rows::Exchange(int32_t a, int32_t b) {
  ItemsImpl::Exchange(a, b);
  if (a == b) return;
  const size_t x = static_cast<size_t>(a), y = static_cast<size_t>(b);
  if (indexed_) {
    // The two slots swap the positions they name.
    const size_t sa = entries_[x].entered != 0 ? SlotOf(a) : slots_.size();
    const size_t sb = entries_[y].entered != 0 ? SlotOf(b) : slots_.size();
    if (sa < slots_.size()) slots_[sa].ref = (slots_[sa].ref & kMore) | (static_cast<uint32_t>(b) + 1);
    if (sb < slots_.size()) slots_[sb].ref = (slots_[sb].ref & kMore) | (static_cast<uint32_t>(a) + 1);
  }
  std::swap(entries_[x], entries_[y]);
}

IJWRYNDSBTaxDetailItem* Rows::EnteredRow(int32_t position) const {
  // Only AddItem enters an entry, and SetItem takes the mark away, so the
  // entry holds the detail row that AddItem was given.
  return static_cast<IJWRYNDSBTaxDetailItem*>(ItemPointer(position));
}

bool Rows::Answers(int32_t position, uint32_t tag, std::string_view key, uint32_t after) const {
  const Entry& e = entries_[static_cast<size_t>(position)];
  return e.entered > after && e.tag == tag && HoldsKey(EnteredRow(position), key);
}

size_t Rows::SlotOf(int32_t position) const {
  const size_t mask = slots_.size() - 1;
  for (size_t s = entries_[static_cast<size_t>(position)].tag & mask;; s = (s + 1) & mask)
    if ((slots_[s].ref & ~kMore) == static_cast<uint32_t>(position) + 1) return s;
}

void Rows::Index(int32_t position) {
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = entries_[static_cast<size_t>(position)].tag;
  size_t s = tag & mask;
  // The slots of the tag passed on the way lie before this one now.
  for (; slots_[s].ref != 0; s = (s + 1) & mask)
    if (slots_[s].tag == tag) slots_[s].ref |= kMore;
  slots_[s] = Slot{static_cast<uint32_t>(position) + 1, tag};
  ++slotsUsed_;
}

void Rows::BuildIndex() {
  const size_t count =
      static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.entered != 0; }));
  // At most half full, so a miss ends soon.
  size_t size = 64;
  while (size < 2 * (count + 1)) size *= 2;
  slots_.assign(size, Slot{});
  slotsUsed_ = 0;
  for (int32_t p = 0; p < GetCount(); ++p)
    if (entries_[static_cast<size_t>(p)].entered != 0) Index(p);
  indexed_ = true;
}

int32_t Rows::AddItem(IJWRYNDSBTaxDetailItem* row) {
  const int32_t position = Add(row);
  if (!row) return position;
  // The key as it is now is the row's key from here on.
  return Enter(position, KeyTag(row));
}

int32_t Rows::AddItem(IJWRYNDSBTaxDetailItem* row, uint64_t keyHash) {
  const int32_t position = Add(row);
  if (!row) return position;
  if (const TJWRYNDSBTaxDetailItem* own = OwnRow(row)) own->FixKey();
  return Enter(position, TagOf(keyHash));
}

int32_t Rows::Enter(int32_t position, uint32_t tag) {
  entries_[static_cast<size_t>(position)] = Entry{++lastEntered_, tag};
  if (indexed_) {
    if (2 * (slotsUsed_ + 1) > slots_.size()) indexed_ = false;  // made again, bigger, when searched
    else Index(position);
  }
  return position;
}

int32_t Rows::IndexOfUniqueID(const std::string& key) { return IndexOfKey(key, DetailKeyHash(key)); }

int32_t Rows::IndexOfKey(std::string_view key, uint64_t keyHash) {
  const uint32_t tag = TagOf(keyHash);
  int32_t found = -1;
  uint32_t foundEntered = 0;  // of rows with the key, the one entered last answers
  const auto consider = [&](int32_t p) {
    if (Answers(p, tag, key, foundEntered)) {
      found = p;
      foundEntered = entries_[static_cast<size_t>(p)].entered;
    }
  };
  if (GetCount() <= kWalkedUpTo) {
    for (int32_t p = 0; p < GetCount(); ++p) consider(p);
    return found;
  }
  if (!indexed_) BuildIndex();
  const size_t mask = slots_.size() - 1;
  for (size_t s = tag & mask; slots_[s].ref != 0; s = (s + 1) & mask) {
    const Slot& slot = slots_[s];
    if (slot.tag != tag) continue;
    consider(static_cast<int32_t>(slot.ref & ~kMore) - 1);
    if ((slot.ref & kMore) == 0) break;  // the last slot of the tag
  }
  return found;
}

bool Rows::FilterByHZID(IJWRYNDSBTaxDetailItems* rows, const std::string& hzid) {
  if (!rows) return false;
  for (int32_t i = rows->GetCount() - 1; i >= 0; --i) {
    Ref<IJWRYNDSBTaxDetailItem> row = rows->GetDetail(i);
    if (!row || row->GetHZID() != hzid) rows->Delete(i);
  }
  return true;
}

Ref<IJWRYNDSBTaxDetailItem> Rows::GetDetail(int32_t index) { return ItemAs<IJWRYNDSBTaxDetailItem>(index); }

void Rows::SetDetail(int32_t index, IJWRYNDSBTaxDetailItem* row) { SetItem(index, row); }

Ref<IJWRYNDSBTaxDetailItem> Rows::RetItem(const std::string& month, const std::string& sdxm) {
  LogScope scope("TJWRYNDSBTaxDetailItems.RetItem");
  try {
    Ref<ISDXMCodeDict> items = SDXMDict();
    const std::string& wage = items->WageCode();
    const std::string& bonus = items->BonusCode();
    for (int32_t i = 0; i < GetCount(); ++i) {
      Ref<IJWRYNDSBTaxDetailItem> row = GetDetail(i);
      if (!row) continue;
      const std::string code = row->GetSDXM();
      if (code != sdxm) continue;
      if (code == wage) {
        const std::string rowMonth = row->GetMXSDYF();
        if (rowMonth == month || (month.size() == 6 && SameMonthOfYear(rowMonth, month))) return row;
      } else if (code == bonus) {
        return row;
      }
    }
  } catch (const std::exception& e) {
    LogError(std::string("[TJWRYNDSBTaxDetailItems.RetItem]") + e.what());
  }
  return {};
}

}  // namespace kq
