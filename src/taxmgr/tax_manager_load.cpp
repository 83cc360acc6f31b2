// Loading: summaries with their rows by a query condition (in bulk, or per
// summary in the newer form: SummaryLoad), the stored detail rows, and the
// taxpayers who still lack an annual summary.
#include "src/frame/operation.h"
#include "src/taxmgr/condition_sql.h"
#include "src/taxmgr/no_record_taxpayers.h"
#include "src/taxmgr/settlement_reads.h"
#include "src/taxmgr/summary_load.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

// Collects the summaries through InBulk. The lambda returns a Status, which RunStatusOperation
// turns into the int32_t result, with lastError_ handed along to receive a failure.
int32_t TJWRYNDSBTaxManager::LoadSummaryObjects(Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadSummaryObjects", [&] {
    // The SummaryLoad is a temporary: it is built for this call from the manager's taxpayers_,
    // declared_ and current_ and is gone when the call ends.
    return SummaryLoad(taxpayers_.get(), declared_, current_, progress).InBulk(condition, summaries);
  });
}

int32_t TJWRYNDSBTaxManager::LoadSummaryObjectsNew(Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                   IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  // The loader gets the same constructor arguments as in LoadSummaryObjects and differs in the
  // final call, so a change to what the loader needs must be made in both methods.
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadSummaryObjectsNew", [&] {
    return SummaryLoad(taxpayers_.get(), declared_, current_, progress).PerSummary(condition, summaries);
  });
}

int32_t TJWRYNDSBTaxManager::LoadDetailObjects(Ref<IJWRYNDSBTaxDetailItems>& details,
                                               IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadDetailObjects", [&] {
    std::string from, to;
    // GetPeriodRange fills from and to out of the condition, so it has to run before
    // PeriodDetailSQL builds the statement from them.
    GetPeriodRange(condition, from, to);
    return LoadDetailRows(PeriodDetailSQL(from, to), details, progress);
  });
}

// Selects the rows by hzid instead of by period, so no condition is taken. Both detail loads end
// in LoadDetailRows and differ in the SQL text they give it.
int32_t TJWRYNDSBTaxManager::LoadDetailObjectsNew(Ref<IJWRYNDSBTaxDetailItems>& details, const std::string& hzid,
                                                  IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadDetailObjectsNew",
                            [&] { return LoadDetailRows(SummaryDetailSQL(hzid), details, progress); });
}

int32_t TJWRYNDSBTaxManager::LoadNoRecordNsrItems(Ref<INsrItems>& taxpayers, const std::string& sdyf,
                                                  IProgressView* /*progress*/) {
  // The progress view is accepted but left unnamed, so this load reports no progress to the
  // caller.
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadNoRecordNsrItems",
                            [&] { return LoadNoRecordTaxpayers(sdyf, taxpayers); });
}

}  // namespace kq
