// The two save batches of the settlement manager, made for one batch over
// the manager's caches: summaries with their rows, and detail rows alone.
// Each answers a Status: a failed transaction step (raised by DbTransaction)
// or a report that cannot be written fails the batch with nothing stored;
// single records that fail are the report's lines, and the batch commits.
#pragma once

#include <cstdint>
#include <string>

#include "kq/base/status.h"
#include "kq/progress_view.h"
#include "kq/records.h"
#include "src/taxmgr/current_data.h"
#include "src/taxmgr/summary_batch.h"

namespace kq {

class SaveBatches {
 public:
  struct DetailBatchOutcome {
    int32_t count = 0;
    int32_t failures = 0;
    std::string report;  // the report file, when one was written
  };

  explicit SaveBatches(CurrentData& current) : current_(current) {}

  // The summary batch: its report file in *report once committed; the caches
  // take what it saved. refusals: summaries not to be stored, each with its
  // report line.
  Status Summaries(IJWRYNDSBTaxSummaryItems* summaries, const std::string& saveType, IProgressView* progress,
                   const TaxRefusals& refusals, std::string* report);
  // The detail batch. nested: the rows of a summary being inserted, inside
  // the summary's savepoint (a report only when rows failed).
  Status Details(IJWRYNDSBTaxDetailItems* details, const std::string& saveType, IProgressView* progress, bool nested,
                 DetailBatchOutcome* outcome);

 private:
  // One summary of the summary batch inside its own savepoint; a failed
  // transaction step raises (and fails the batch).
  void SaveOne(SummaryBatch& batch, IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress);
  // A summary's own statements with its rows (insert: through a nested
  // detail batch; update: row by row).
  Status InsertSummary(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress);
  Status UpdateSummary(IJWRYNDSBTaxSummaryItem* summary);

  CurrentData& current_;
};

}  // namespace kq
