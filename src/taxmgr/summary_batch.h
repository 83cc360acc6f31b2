// The state of one summary batch, for as long as the batch runs: its counts,
// the failure messages of its report, and the summaries it saved, whose
// cache upkeep waits for the commit, so that a batch that fails leaves the
// caches as they were.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kq/records.h"
#include "src/taxmgr/current_data.h"

namespace kq {

// Summaries of a generation that are not to be stored (their row tax could
// not be computed), each with the line the batch's report gives it.
using TaxRefusals = std::unordered_map<const IJWRYNDSBTaxSummaryItem*, std::string>;

class SummaryBatch {
 public:
  SummaryBatch(const CurrentData& current, std::string saveType, const TaxRefusals& refusals);

  // The report line of a summary the batch refuses to store, or null.
  const std::string* RefusalOf(IJWRYNDSBTaxSummaryItem* summary) const {
    const auto at = refusals_.find(summary);
    return at != refusals_.end() ? &at->second : nullptr;
  }

  // The save type of one summary: an insert of a summary that is current
  // (cached, or inserted earlier in this batch) becomes an update.
  std::string SaveTypeOf(IJWRYNDSBTaxSummaryItem* summary) const;

  // A summary whose statements are in the batch's transaction.
  void Saved(IJWRYNDSBTaxSummaryItem* summary, const std::string& saveType);
  // A summary that failed, with the message its report line names.
  void Failed(const std::string& message);

  // After the commit: the caches take what the batch saved, in its order.
  void ApplyTo(CurrentData& current) const;

  // "共处理N条记录：…" with the failure messages under "其中：".
  std::string ReportText(int32_t count) const;

 private:
  const CurrentData& current_;
  const std::string saveType_;
  const TaxRefusals& refusals_;
  const std::string currentMonth_;
  std::vector<std::pair<Ref<IJWRYNDSBTaxSummaryItem>, std::string>> saved_;
  std::unordered_set<std::string> inserted_;  // settlement keys that joined the current summaries
  int32_t failures_ = 0;
  std::string errors_;
};

}  // namespace kq
