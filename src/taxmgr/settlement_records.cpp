/*
 * Makes blank settlement records for the loaders to fill, a summary getting its parts here so that
 * later steps find them attached.
 */
#include "src/taxmgr/settlement_records.h"

#include "src/frame/services.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_summary_item.h"

namespace kq {

Ref<IJWRYNDSBTaxSummaryItem> NewSummaryRecord() {
  Ref<TJWRYNDSBTaxSummaryItem> summary = MakeRef<TJWRYNDSBTaxSummaryItem>();
  IReportManager* reports = ReportManager();
  // Wage list and bonus item come from the host's reports, the row collection from this program's
  // own class.
  summary->AttachWageItems(reports->WageReport()->NewItems().get());
  summary->SetBonusItem(reports->BonusReport()->NewItem(SDXMDict()->BonusCode()).get());
  summary->AttachDetailItems(MakeRef<TJWRYNDSBTaxDetailItems>().get());
  return summary;
}

Ref<IJWRYNDSBTaxDetailItem> NewDetailRecord() { return MakeRef<TJWRYNDSBTaxDetailItem>(); }

}  // namespace kq
