// The manager's current data: the caches of the last load with the default
// condition (or of generation) and their upkeep after a save.
//
// All four caches start absent. What each step leaves in them:
//   LoadSummaryObjects (default condition)     all four: the period's prior
//       wage and bonus data of every taxpayer, its stored rows, the summaries
//   LoadSummaryObjectsNew (default condition)  the summaries; the other three
//       become absent (each summary read just its own taxpayer's prior data,
//       which is no prior data of every taxpayer)
//   GenerateTaxItemsByNsrNew                   the tax year's prior data and
//       stored rows, then the summaries it stored
//   GenerateTaxItemsByNsr                      the summaries it stored
//   a save of the current tax month            the upkeep below
// They decide the insert-or-update choice of a save, feed the assembly of
// new summaries (the older generation needs the prior data of a bulk load)
// and hand out the cached summary of a taxpayer.
#pragma once

#include <string>

#include "kq/records.h"

namespace kq {

class CurrentData {
 public:
  Ref<ITaxItems> PriorWage() const { return priorWage_; }
  Ref<ITaxItems> PriorBonus() const { return priorBonus_; }
  Ref<IJWRYNDSBTaxSummaryItems> Summaries() const { return summaries_; }
  Ref<IJWRYNDSBTaxDetailItems> Details() const { return details_; }

  // What a default load read, all four at once.
  void Replace(Ref<ITaxItems> wage, Ref<ITaxItems> bonus, Ref<IJWRYNDSBTaxDetailItems> details,
               Ref<IJWRYNDSBTaxSummaryItems> summaries);
  // The prior data and rows that the newer generation reads for its year.
  void ReplacePrior(Ref<ITaxItems> wage, Ref<ITaxItems> bonus, Ref<IJWRYNDSBTaxDetailItems> details);
  void ReplaceSummaries(Ref<IJWRYNDSBTaxSummaryItems> summaries) { summaries_ = std::move(summaries); }

  // ExistsInCurrentData: a cached summary of the same taxpayer with the same
  // BBLB, SDYF, QSRQ and ZZRQ (an insert of the summary is an update).
  bool ExistsInCurrentData(IJWRYNDSBTaxSummaryItem* summary) const;
  // UpdateCurrentData after a summary was saved (only for the current tax
  // month): an insert joins the caches, an update copies its rows into their
  // cached twins, a delete leaves the current summaries. A cache that is
  // absent stays absent: the summary is stored by then.
  void UpdateCurrentData(IJWRYNDSBTaxSummaryItem* summary, const std::string& saveType);

  // The first cached summary of the taxpayer with the month, category and
  // year; null when none (or no cache).
  Ref<IJWRYNDSBTaxSummaryItem> FindSummary(const std::string& nsrid, const std::string& sdyf,
                                           const std::string& bblb, const std::string& sbnd) const;

 private:
  Ref<ITaxItems> priorWage_;
  Ref<ITaxItems> priorBonus_;
  Ref<IJWRYNDSBTaxSummaryItems> summaries_;
  Ref<IJWRYNDSBTaxDetailItems> details_;
};

// What makes two summaries the same settlement: taxpayer, category, month
// and period. Empty for a summary without a taxpayer record.
std::string SettlementKey(IJWRYNDSBTaxSummaryItem* summary);

}  // namespace kq
