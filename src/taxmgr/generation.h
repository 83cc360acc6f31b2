// One generation of a year's annual summaries for chosen taxpayers: a
// per-call object that owns the prior data it builds from and the summaries
// it refuses to store. The manager saves what it built and hands the save
// the refusals as input.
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

  // The prior data to build from: read for the tax year (newer form), or the
  // caches' (older form; fails when no bulk load filled them).
  Status ReadPriorData(const CurrentData& current);
  // One new annual summary per taxpayer into summaries, its rows assembled;
  // progress steps on view.
  Status Build(INsrItems* taxpayers, IJWRYNDSBTaxSummaryItems* summaries, IProgressView* view);

  // What the newer form read, for the caches (null in the older form).
  Ref<ITaxItems> Wage() const { return wage_; }
  Ref<ITaxItems> Bonus() const { return bonus_; }
  Ref<IJWRYNDSBTaxDetailItems> Details() const { return details_; }
  bool ReadItsOwn() const { return newer_; }

  // The summaries not to be stored, with their report lines.
  const TaxRefusals& Refusals() const { return refusals_; }
  // The built summaries without the refused ones: what the current summaries
  // become once they are saved.
  Ref<IJWRYNDSBTaxSummaryItems> Kept(const Ref<IJWRYNDSBTaxSummaryItems>& summaries) const;

 private:
  const std::string method_;
  const bool newer_;
  Ref<ITaxItems> wage_;
  Ref<ITaxItems> bonus_;
  Ref<IJWRYNDSBTaxDetailItems> details_;
  TaxRefusals refusals_;
};

// One taxpayer's summary of a month, category and year as stored, or built
// from the prior data without saving (its rows marked as built here); a
// summary that could not be read whole is a failure. taxpayers: the agent's
// list, for the stored summary's taxpayer record.
Status BuildTempSummary(INsrItems* taxpayers, INsrItem* taxpayer, const std::string& sdyf, const std::string& bblb,
                        const std::string& sbnd, Ref<IJWRYNDSBTaxSummaryItem>& summary);

}  // namespace kq
