// TJWRYNDSBTaxManager: the settlement data manager (service "JWRYNDSBTaxMgr").
//
// It owns the annual settlements of the current withholding agent: one
// summary per taxpayer, report category and declaration month, each with
// thirteen detail rows. Its operations live in files by topic:
//   tax_manager.cpp            construction, factories, row copies from queries
//   summary_sql.cpp            period range, condition filter, default condition
//   prior_data.cpp             the host's prior wage and bonus data
//   month_rows.cpp             assembly of a summary's thirteen rows
//   tax_manager_load.cpp       loading summaries, details, taxpayers without one
//   summary_order.cpp          the order of a loaded list
//   tax_manager_declared.cpp   the declared flag from the declaration list
//   tax_manager_save.cpp       the two save batches
//   summary_batch.cpp          the state of one summary batch
//   summary_save.cpp           insert, update, delete of one summary
//   detail_save.cpp            insert, update, delete of one row
//   current_data.cpp           the caches and their upkeep after a save
//   valid_sdyf.cpp             the months with data
//   tax_manager_generate.cpp   generation of a year's summaries, one summary
//   tax_manager_print.cpp      print and spreadsheet operations
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "kq/base/business_object.h"
#include "kq/base/query_columns.h"
#include "kq/host/database.h"
#include "kq/host/service_factory.h"
#include "kq/managers.h"
#include "src/taxmgr/current_data.h"

namespace kq {

class LoaderRows;
class SummaryBatch;

class TJWRYNDSBTaxManager : public BusinessObjectImpl<IJWRYNDSBTaxManager> {
 public:
  static constexpr const char* kClassName = "TJWRYNDSBTaxManager";

  TJWRYNDSBTaxManager();
  static const PropList& ClassProps();

  std::string ClassName() const override { return kClassName; }

  // The interface, in its order.
  Ref<IErrorInfo> LastError() override { return lastError_; }
  Ref<IJWRYNDSBTaxDetailItem> NewDetailItem() override;
  Ref<IJWRYNDSBTaxDetailItems> NewDetailItems() override;
  Ref<IJWRYNDSBTaxSummaryItem> NewSummaryItem() override;
  Ref<IJWRYNDSBTaxSummaryItems> NewSummaryItems() override;
  Ref<IJWRYNDSBQueryCondition> NewQueryCondition() override;
  [[nodiscard]] bool Init() override;
  [[nodiscard]] int32_t LoadDetailObjects(Ref<IJWRYNDSBTaxDetailItems>& details, IJWRYNDSBQueryCondition* condition,
                            IProgressView* progress) override;
  [[nodiscard]] int32_t SaveSummaryItems(IJWRYNDSBTaxDetailItems* details, const std::string& saveType,
                           IProgressView* progress) override;
  [[nodiscard]] int32_t LoadSummaryObjects(Ref<IJWRYNDSBTaxSummaryItems>& summaries, IJWRYNDSBQueryCondition* condition,
                             IProgressView* progress) override;
  [[nodiscard]] int32_t SaveSummaryItems(IJWRYNDSBTaxSummaryItems* summaries, const std::string& saveType,
                           IProgressView* progress) override;
  [[nodiscard]] int32_t LoadNoRecordNsrItems(Ref<INsrItems>& taxpayers, const std::string& sdyf, IProgressView* progress) override;
  [[nodiscard]] int32_t GenerateTaxItemsByNsr(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                IProgressView* progress) override;
  Ref<IJWRYNDSBTaxSummaryItem> GetSummaryItemByNsrItem(INsrItem* taxpayer, const std::string& sdyf,
                                                       const std::string& bblb, const std::string& sbnd) override;
  std::string ValidSDYF() override;
  [[nodiscard]] int32_t PrintObjects_HZ(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress) override;
  [[nodiscard]] int32_t ExportSummaryObjects_HZ(IJWRYNDSBTaxSummaryItems* summaries, const std::string& fileName) override;
  [[nodiscard]] int32_t ExportSingleSummaryObject(IJWRYNDSBTaxSummaryItem* summary, const std::string& fileName, uint8_t kind,
                                    IProgressView* progress) override;
  [[nodiscard]] int32_t PrintObjects_JNGZ(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                            IProgressView* progress) override;
  [[nodiscard]] int32_t PrintSummaryObjects_GZXJ(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                                   IProgressView* progress) override;
  Ref<ITaxItem> FindPriorWageItem(INsrItem* taxpayer, IJWRYNDSBTaxDetailItem* detail) override;
  [[nodiscard]] int32_t PrintSummaryObjects_MSSD(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                                   IProgressView* progress) override;
  [[nodiscard]] int32_t PrintSummaryObjects_GRSD(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                                   IProgressView* progress) override;
  [[nodiscard]] int32_t LoadDetailObjectsNew(Ref<IJWRYNDSBTaxDetailItems>& details, const std::string& hzid,
                               IProgressView* progress) override;
  [[nodiscard]] int32_t LoadSummaryObjectsNew(Ref<IJWRYNDSBTaxSummaryItems>& summaries, IJWRYNDSBQueryCondition* condition,
                                IProgressView* progress) override;
  [[nodiscard]] int32_t GenerateTaxItemsByNsrNew(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                   IProgressView* progress) override;

  // New records for the manager's own use (raising, where the interface's
  // factories answer null).
  Ref<IJWRYNDSBTaxSummaryItem> MakeSummary();
  Ref<IJWRYNDSBTaxDetailItem> MakeDetail();

  // Copies the query's current row into a summary: the NSRID column attaches
  // the taxpayer record of the agent's list, other columns go to the
  // same-named properties. False (and LastError) when a value does not fit.
  [[nodiscard]] bool GetItemByDBQuery(IJWRYNDSBTaxSummaryItem* summary, IDBQuery* query);
  [[nodiscard]] bool GetItemByDBQueryDetail(IJWRYNDSBTaxDetailItem* detail, IDBQuery* query);
  // The same with the query's columns mapped to the record's properties
  // once, for a loop over its rows (tax_manager.cpp).
  [[nodiscard]] bool GetItemByDBQuery(IJWRYNDSBTaxSummaryItem* summary, QueryColumns& columns);
  [[nodiscard]] bool GetItemByDBQueryDetail(IJWRYNDSBTaxDetailItem* detail, QueryColumns& columns);

  // The declaration months a condition asks for; the current tax month
  // stands in for an empty end.
  void GetPeriodRange(IJWRYNDSBQueryCondition* condition, std::string& from, std::string& to);
  std::string ConditionToSQL(IJWRYNDSBQueryCondition* condition);
  bool IsDefaultCondition(IJWRYNDSBQueryCondition* condition);

  // Prior data of the host's wage and bonus reports. The older forms load
  // every taxpayer's items from January of the year before from up to to;
  // the newer ones exactly from..to, of one taxpayer when nsrid is given.
  [[nodiscard]] bool InitPreWJZJ(Ref<ITaxItems>& items, const std::string& from, const std::string& to,
                   IProgressView* progress);
  [[nodiscard]] bool InitPreWJZJNew(Ref<ITaxItems>& items, const std::string& from, const std::string& to,
                      IProgressView* progress, const std::string& nsrid = "");
  [[nodiscard]] bool LoadPreQNJJ(Ref<ITaxItems>& items, const std::string& from, const std::string& to, IProgressView* progress);
  [[nodiscard]] bool LoadPreQNJJNew(Ref<ITaxItems>& items, const std::string& from, const std::string& to,
                      IProgressView* progress, const std::string& nsrid = "");

  // The thirteen rows of a summary from stored rows and prior data. The
  // newer form computes each row's tax and answers the message of the first
  // row whose tax cannot be computed (empty when every row's was).
  void BuildMonthRows(ITaxItems* priorWage, ITaxItems* priorBonus, IJWRYNDSBTaxDetailItems* stored,
                      IJWRYNDSBTaxSummaryItem* summary);
  [[nodiscard]] std::string BuildMonthRowsNew(ITaxItems* priorWage, ITaxItems* priorBonus,
                                              IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary);

  void SortSummaries(IJWRYNDSBTaxSummaryItems* summaries);

  // The routines of the batches.
  [[nodiscard]] bool SaveObject_Insert(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress);
  [[nodiscard]] bool SaveObject_Update(IJWRYNDSBTaxSummaryItem* summary);
  [[nodiscard]] bool SaveObject_Delete(IJWRYNDSBTaxSummaryItem* summary);
  [[nodiscard]] bool SaveObject_Insert(IJWRYNDSBTaxDetailItem* row);
  [[nodiscard]] bool SaveObject_Update(IJWRYNDSBTaxDetailItem* row);
  [[nodiscard]] bool SaveObject_Delete(IJWRYNDSBTaxDetailItem* row);

  Ref<IJWRYNDSBTaxSummaryItem> GenerateTempItem(INsrItem* taxpayer, const std::string& sdyf,
                                                const std::string& bblb, const std::string& sbnd);

  // The caches, for the caller that wants to look (tests, the declaration
  // register).
  Ref<ITaxItems> PriorWageData() const { return current_.PriorWage(); }
  Ref<ITaxItems> PriorBonusData() const { return current_.PriorBonus(); }
  Ref<IJWRYNDSBTaxSummaryItems> CurrentSummaries() const { return current_.Summaries(); }
  Ref<IJWRYNDSBTaxDetailItems> CurrentDetails() const { return current_.Details(); }

  // While a generation saves: its summaries whose row tax could not be
  // computed, with the message the batch reports for each instead of
  // saving it.
  const std::string* TaxRefusalOf(IJWRYNDSBTaxSummaryItem* summary) const {
    const auto at = taxRefusals_.find(summary);
    return at != taxRefusals_.end() ? &at->second : nullptr;
  }

 private:
  struct DetailBatchResult {
    int32_t result = -1;
    int32_t failures = 0;
  };

  // The detail batch and how many of its rows failed. nested: the rows of a
  // summary being inserted, inside the summary's savepoint.
  [[nodiscard]] DetailBatchResult SaveDetailBatch(IJWRYNDSBTaxDetailItems* details, const std::string& saveType,
                                    IProgressView* progress, bool nested);
  // One summary of the summary batch inside its own savepoint; a failed
  // transaction step raises (and fails the batch).
  void SaveOneSummary(SummaryBatch& batch, IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress);
  // The rows of a detail statement into details (created or cleared), read
  // one at a time; progress: the caller's view, or null.
  [[nodiscard]] int32_t LoadDetailRows(const std::string& method, const std::string& sql, Ref<IJWRYNDSBTaxDetailItems>& details,
                         IProgressView* progress);
  // Records a failed statement: the log line and 1000002.
  void StatementFailed(const std::string& method, const std::string& sql, const std::string& errorText);
  // The summaries of the condition: the collection created or cleared, the
  // statement opened (its steps shown on the caller's view); null (1000002
  // recorded) when it does not open.
  [[nodiscard]] std::unique_ptr<LoaderRows> OpenSummaryQuery(const std::string& method,
                                                             IJWRYNDSBQueryCondition* condition,
                                                             Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                             IProgressView* shown);
  // The summaries of an open statement, each assembled (false ends the load)
  // and given its declared flag; false when a row, its assembly or reading
  // the statement failed (1000002 recorded for the last).
  [[nodiscard]] bool LoadSummaryRows(const std::string& method, LoaderRows& rows, IJWRYNDSBTaxSummaryItems* summaries,
                                     const std::function<bool(IJWRYNDSBTaxSummaryItem*)>& assemble);
  // Sorts the loaded summaries; a default condition keeps them and the data
  // they were built from as the caches.
  void FinishSummaryLoad(IJWRYNDSBQueryCondition* condition, const Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                         const Ref<ITaxItems>& wage, const Ref<ITaxItems>& bonus,
                         const Ref<IJWRYNDSBTaxDetailItems>& details);

  // The declaration list (reloaded by every summary load) and the declared
  // flag it gives a summary.
  void ReloadDeclareInfos();
  void ApplyDeclaredFlag(IJWRYNDSBTaxSummaryItem* summary);

  // The generation loop shared by both forms.
  [[nodiscard]] int32_t GenerateSummaries(const std::string& method, bool newer, INsrItems* taxpayers,
                            Ref<IJWRYNDSBTaxSummaryItems>& summaries, IProgressView* progress);

  Ref<IErrorInfo> lastError_;
  Ref<INsrItems> taxpayers_;  // the agent's taxpayers, taken once at construction
  CurrentData current_;
  Ref<IJWRYNDSBDeclareInfos> declareInfos_;  // absent until a summary load
  std::unordered_map<const IJWRYNDSBTaxSummaryItem*, std::string> taxRefusals_;
};

// What the host's registry holds for this service.
extern const ServiceClass kJWRYNDSBTaxManagerClass;

// Adds this service's registration procedures to the module's lists; called
// once when the module loads.
void RegisterTaxManagerService();

}  // namespace kq
