// One generation of a year's annual summaries for chosen taxpayers: a
// per-call object that owns the prior data it builds from and the summaries
// it refuses to store. It saves what it built as one batch, handing the save
// the refusals as input, and leaves the caches what generation makes them.
//
// The newer form reads the tax year's prior data itself (and no stored rows:
// new summaries have none) and computes each row's tax; a summary whose row
// tax cannot be computed is refused with the formula's reason. The older
// form builds from the prior data of the last bulk load, which it needs.
#pragma once

#include <cstdint>
#include <string>

#include "kq/base/status.h"
#include "kq/records.h"
#include "src/taxmgr/current_data.h"
#include "src/taxmgr/summary_batch.h"

namespace kq {

class Generation {
 public:
  Generation(std::string method, bool newer) : method_(std::move(method)), newer_(newer) {}

  // The whole generation: the prior data read, one summary per taxpayer
  // built into summaries, the built ones saved, the caches updated
  // (CurrentData says how). summaries: the collection to fill, cleared,
  // unless it is absent or the current summaries themselves (which decide
  // what is stored already): then a new collection is handed back. *report:
  // the save's report file, empty when there was nothing to save.
  Status Run(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries, IProgressView* progress,
             CurrentData& current, std::string* report);

 private:
  // The prior data to build from: read for the tax year (newer form), or the
  // caches' (older form; fails when no bulk load filled them).
  Status ReadPriorData(const CurrentData& current);
  // One new annual summary per taxpayer into summaries, its rows assembled;
  // progress steps on view.
  Status Build(INsrItems* taxpayers, IJWRYNDSBTaxSummaryItems* summaries, IProgressView* view);

  // The built summaries without the refused ones: what the current summaries
  // become once they are saved.
  Ref<IJWRYNDSBTaxSummaryItems> Kept(const Ref<IJWRYNDSBTaxSummaryItems>& summaries) const;

  const std::string method_;
  const bool newer_;
  Ref<ITaxItems> wage_;
  Ref<ITaxItems> bonus_;
  Ref<IJWRYNDSBTaxDetailItems> details_;
  TaxRefusals refusals_;  // the summaries not to be stored, with their report lines
};

// One taxpayer's summary of a month, category and year as stored, or built
// from the prior data without saving (its rows marked as built here); a
// summary that could not be read whole is a failure. taxpayers: the agent's
// list, for the stored summary's taxpayer record.
Status BuildTempSummary(INsrItems* taxpayers, INsrItem* taxpayer, const std::string& sdyf, const std::string& bblb,
                        const std::string& sbnd, Ref<IJWRYNDSBTaxSummaryItem>& summary);

}  // namespace kq
