#include "src/records/tax_detail_items.h"

#include <exception>

#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"

namespace kq {

using Rows = TJWRYNDSBTaxDetailItems;

int32_t Rows::Add(IUnknown* item) {
  const int32_t position = ItemsImpl::Add(item);
  keys_.emplace_back();
  return position;
}

void Rows::SetItem(int32_t index, IUnknown* item) {
  ItemsImpl::SetItem(index, item);
  // The new entry was not entered with AddItem.
  const bool wasIndexed = keys_[static_cast<size_t>(index)].indexed;
  keys_[static_cast<size_t>(index)] = KeyEntry{};
  if (wasIndexed) RebuildIndex();
}

void Rows::Clear() {
  keys_.clear();
  index_.clear();
  while (GetCount() > 0) ItemsImpl::Delete(GetCount() - 1);
}

void Rows::Delete(int32_t index) {
  ItemsImpl::Delete(index);
  keys_.erase(keys_.begin() + index);
  RebuildIndex();
}

void Rows::Exchange(int32_t a, int32_t b) {
  ItemsImpl::Exchange(a, b);
  if (a == b) return;
  auto answers = [this](int32_t position) {
    const KeyEntry& e = keys_[static_cast<size_t>(position)];
    if (!e.indexed) return false;
    auto it = index_.find(e.key);
    return it != index_.end() && it->second == position;
  };
  const bool aAnswers = answers(a), bAnswers = answers(b);
  std::swap(keys_[static_cast<size_t>(a)], keys_[static_cast<size_t>(b)]);
  // The rows that the index answers stay the same; only their positions moved.
  if (aAnswers) index_[keys_[static_cast<size_t>(b)].key] = b;
  if (bAnswers) index_[keys_[static_cast<size_t>(a)].key] = a;
}

void Rows::RebuildIndex() {
  index_.clear();
  for (size_t p = 0; p < keys_.size(); ++p) {
    const KeyEntry& e = keys_[p];
    if (!e.indexed) continue;
    auto [it, inserted] = index_.try_emplace(e.key, static_cast<int32_t>(p));
    if (!inserted && keys_[static_cast<size_t>(it->second)].order < e.order) it->second = static_cast<int32_t>(p);
  }
}

int32_t Rows::AddItem(IJWRYNDSBTaxDetailItem* row) {
  const int32_t position = Add(row);
  if (row) {
    KeyEntry& e = keys_[static_cast<size_t>(position)];
    e = KeyEntry{true, ++entered_, row->GetUniqueID()};
    index_[e.key] = position;
  }
  return position;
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

int32_t Rows::IndexOfUniqueID(const std::string& key) {
  auto it = index_.find(key);
  return it == index_.end() ? -1 : it->second;
}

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
