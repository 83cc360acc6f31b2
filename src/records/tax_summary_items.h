// TJWRYNDSBTaxSummaryItems: a list of summaries, indexed by WYID and by the
// taxpayer's NSRID, so that finding a summary is not a walk of the list.
//
// The indexes follow the list (Add, Delete, Clear; SetItem and Exchange
// rebuild them on the next look-up). They hold the keys a summary had when it
// was indexed; a look-up rebuilds them when its answer no longer has its key
// or, finding nothing, when a summary was indexed without a key (no WYID or
// no taxpayer record yet), so a key given after the summary joined is found.
#pragma once

#include <string>
#include <vector>

#include "kq/base/items.h"
#include "kq/records.h"
#include "kq/base/items.h"
#include "src/records/key_positions.h"

namespace kq {

class TJWRYNDSBTaxSummaryItems : public ItemsImpl<IJWRYNDSBTaxSummaryItems> {
 public:
  TJWRYNDSBTaxSummaryItems() = default;

  int32_t Add(IUnknown* item) override;
  void Delete(int32_t index) override;
  void SetItem(int32_t index, IUnknown* item) override;
  void Exchange(int32_t a, int32_t b) override;
  void Clear() override;

  Ref<IJWRYNDSBTaxSummaryItem> GetSummary(int32_t index) override;
  void SetSummary(int32_t index, IJWRYNDSBTaxSummaryItem* summary) override;
  int32_t IndexOfWYID(const std::string& wyid) override;
  Ref<IJWRYNDSBTaxSummaryItem> FindByWYID(const std::string& wyid) override;
  // A new list of the summaries (shared) whose taxpayer has that NSRID.
  Ref<IJWRYNDSBTaxSummaryItems> SelectByNSRID(const std::string& nsrid) override;
  void AddAll(IJWRYNDSBTaxSummaryItems* items) override;

 private:
  // Rebuilds the indexes when stale (or when forced).
  void Refresh(bool force);
  std::string WyidAt(int32_t index);
  std::string NsridAt(int32_t index);

  KeyPositions byWyid_;
  KeyPositions byNsrid_;
};

}  // namespace kq
