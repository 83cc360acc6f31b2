// TJWRYNDSBTaxSummaryItems: a list of summaries.
#pragma once

#include <string>

#include "kq/base/items.h"
#include "kq/records.h"

namespace kq {

class TJWRYNDSBTaxSummaryItems : public ItemsImpl<IJWRYNDSBTaxSummaryItems> {
 public:
  TJWRYNDSBTaxSummaryItems() = default;

  Ref<IJWRYNDSBTaxSummaryItem> GetSummary(int32_t index) override;
  void SetSummary(int32_t index, IJWRYNDSBTaxSummaryItem* summary) override;
  int32_t IndexOfWYID(const std::string& wyid) override;
  Ref<IJWRYNDSBTaxSummaryItem> FindByWYID(const std::string& wyid) override;
  // A new list of the summaries (shared) whose taxpayer has that NSRID.
  Ref<IJWRYNDSBTaxSummaryItems> SelectByNSRID(const std::string& nsrid) override;
  void AddAll(IJWRYNDSBTaxSummaryItems* items) override;
};

}  // namespace kq
