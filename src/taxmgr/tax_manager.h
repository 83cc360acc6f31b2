// TJWRYNDSBTaxManager: the settlement data manager (service "JWRYNDSBTaxMgr").
//
// It owns the annual settlements of the current withholding agent: one
// summary per taxpayer, report category and declaration month, each with
// thirteen detail rows. The class holds the interface operations, the
// caches (CurrentData) and the declaration list (DeclaredFlags); each
// operation delegates to parts, one concept per file, each answering a
// Status:
//   tax_manager.cpp            construction and the record factories
//   settlement_records.cpp     the records the manager makes
//   condition_sql.cpp          period range, condition filter, default condition
//   prior_data.cpp             the host's prior wage and bonus data
//   settlement_reads.cpp       query rows into records, the loaders' statements
//   month_rows.cpp             assembly of a summary's thirteen rows
//   tax_manager_load.cpp       the load operations
//   summary_load.cpp           one load of summaries, in bulk or per summary
//   no_record_taxpayers.cpp    the taxpayers without an annual summary
//   summary_order.cpp          the order of a loaded list
//   declared_flags.cpp         the declared flag from the declaration list
//   tax_manager_save.cpp       the two save operations
//   save_batches.cpp           the two save batches and a summary's statements
//   summary_batch.cpp          the state of one summary batch
//   src/records/settlement_store.cpp  the statements of summaries and rows
//   current_data.cpp           the caches and their upkeep after a save
//   valid_sdyf.cpp             the months with data
//   generation.cpp             one generation with its save, and a summary
//                              built unsaved
//   tax_manager_generate.cpp   the generation operations
//   tax_manager_print.cpp      the print operations
//   print_jobs.cpp             the print frame and its steps
//   print_data_sets.cpp        the prints' data sets
//   tax_manager_export.cpp     the spreadsheet export operations
//   summary_exports.cpp        the two exports into the host's templates
//   summary_sheets.cpp         the sheets of one summary's workbook
#pragma once

#include <string>
#include <vector>

#include "kq/base/business_object.h"
#include "kq/base/query_columns.h"
#include "kq/base/status.h"
#include "kq/host/database.h"
#include "kq/host/service_factory.h"
#include "kq/managers.h"
#include "src/taxmgr/current_data.h"
#include "src/taxmgr/declared_flags.h"

namespace kq {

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

  // The routine of GetSummaryItemByNsrItem, an operation of its own: it logs
  // under its name and records its failure.
  Ref<IJWRYNDSBTaxSummaryItem> GenerateTempItem(INsrItem* taxpayer, const std::string& sdyf,
                                                const std::string& bblb, const std::string& sbnd);

  // The caches, for the caller that wants to look (tests, benchmarks).
  const CurrentData& Current() const { return current_; }

 private:
  Ref<IErrorInfo> lastError_;
  Ref<INsrItems> taxpayers_;  // the agent's taxpayers, taken once at construction
  CurrentData current_;
  DeclaredFlags declared_;  // the declaration list, reloaded by every summary load
};

// What the host's registry holds for this service.
extern const ServiceClass kJWRYNDSBTaxManagerClass;

// Adds this service's registration procedures to the module's lists; called
// once when the module loads.
void RegisterTaxManagerService();

}  // namespace kq
