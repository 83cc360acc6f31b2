// The module's three services as the host sees them. Each interface starts
// with the sixteen business-object operations, then LastError; the
// operations of each service follow LastError in their own headers' order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kq/business_object.h"
#include "kq/declare.h"
#include "kq/error_info.h"
#include "kq/host/report_manager.h"
#include "kq/host/tax_pay_service.h"
#include "kq/host/taxpayer.h"
#include "kq/progress_view.h"
#include "kq/records.h"

namespace kq {

// Settlement data manager, service name "JWRYNDSBTaxMgr". Integer results are
// 0 for success and -1 for failure (the reason in LastError); a null progress
// view is allowed everywhere. In/out collections that are null on entry are
// created; existing ones are cleared first (LoadNoRecordNsrItems appends).
struct IJWRYNDSBTaxManager : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x820A925B, 0x3AAE, 0x4FAB, {0x81, 0x2A, 0xEE, 0xD4, 0xA8, 0x55, 0x57, 0x38}};
  virtual Ref<IErrorInfo> LastError() = 0;
  virtual Ref<IJWRYNDSBTaxDetailItem> NewDetailItem() = 0;
  virtual Ref<IJWRYNDSBTaxDetailItems> NewDetailItems() = 0;
  // A summary with its empty wage list, a fresh bonus item and an empty
  // detail collection attached.
  virtual Ref<IJWRYNDSBTaxSummaryItem> NewSummaryItem() = 0;
  virtual Ref<IJWRYNDSBTaxSummaryItems> NewSummaryItems() = 0;
  virtual Ref<IJWRYNDSBQueryCondition> NewQueryCondition() = 0;
  [[nodiscard]] virtual bool Init() = 0;
  // The stored detail rows of every tax year that the condition's
  // declaration months cover.
  [[nodiscard]] virtual int32_t LoadDetailObjects(Ref<IJWRYNDSBTaxDetailItems>& details, IJWRYNDSBQueryCondition* condition,
                                    IProgressView* progress) = 0;
  // Saves detail rows alone with "SAVETYPE=INSERT;", "SAVETYPE=UPDATE;" or
  // "SAVETYPE=DELETE;"; LastError then holds code 2 and the report file.
  [[nodiscard]] virtual int32_t SaveSummaryItems(IJWRYNDSBTaxDetailItems* details, const std::string& saveType,
                                   IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t LoadSummaryObjects(Ref<IJWRYNDSBTaxSummaryItems>& summaries, IJWRYNDSBQueryCondition* condition,
                                     IProgressView* progress) = 0;
  // Saves summaries with their rows; 0 also when single summaries failed.
  [[nodiscard]] virtual int32_t SaveSummaryItems(IJWRYNDSBTaxSummaryItems* summaries, const std::string& saveType,
                                   IProgressView* progress) = 0;
  // Appends the qualifying taxpayers without an annual summary for the tax
  // year before the declaration month sdyf.
  [[nodiscard]] virtual int32_t LoadNoRecordNsrItems(Ref<INsrItems>& taxpayers, const std::string& sdyf,
                                       IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t GenerateTaxItemsByNsr(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                        IProgressView* progress) = 0;
  // The cached summary (a copy) or one built from stored and prior data; null
  // when the taxpayer does not qualify.
  virtual Ref<IJWRYNDSBTaxSummaryItem> GetSummaryItemByNsrItem(INsrItem* taxpayer, const std::string& sdyf,
                                                               const std::string& bblb,
                                                               const std::string& sbnd) = 0;
  // The months with settlement data, newest first, each "yyyy年MM月" CR LF.
  virtual std::string ValidSDYF() = 0;
  [[nodiscard]] virtual int32_t PrintObjects_HZ(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t ExportSummaryObjects_HZ(IJWRYNDSBTaxSummaryItems* summaries, const std::string& fileName) = 0;
  [[nodiscard]] virtual int32_t ExportSingleSummaryObject(IJWRYNDSBTaxSummaryItem* summary, const std::string& fileName,
                                            uint8_t kind, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t PrintObjects_JNGZ(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                                    IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t PrintSummaryObjects_GZXJ(IJWRYNDSBTaxSummaryItem* summary,
                                           const std::vector<int32_t>& daysPerMonth, IProgressView* progress) = 0;
  // The prior wage item of the row's month for the taxpayer, or a fresh one.
  virtual Ref<ITaxItem> FindPriorWageItem(INsrItem* taxpayer, IJWRYNDSBTaxDetailItem* detail) = 0;
  [[nodiscard]] virtual int32_t PrintSummaryObjects_MSSD(IJWRYNDSBTaxSummaryItem* summary,
                                           const std::vector<int32_t>& daysPerMonth, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t PrintSummaryObjects_GRSD(IJWRYNDSBTaxSummaryItem* summary,
                                           const std::vector<int32_t>& daysPerMonth, IProgressView* progress) = 0;
  // The stored rows of one summary (HZID).
  [[nodiscard]] virtual int32_t LoadDetailObjectsNew(Ref<IJWRYNDSBTaxDetailItems>& details, const std::string& hzid,
                                       IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t LoadSummaryObjectsNew(Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                        IJWRYNDSBQueryCondition* condition, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t GenerateTaxItemsByNsrNew(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                           IProgressView* progress) = 0;
};

// Declaration manager, service name "JWRYNDSBDeclareManager": the register
// of declarations (JWRYNDSBSBB), their message files and their submission.
// Integer results are 0 for success and -1 for failure (the reason in
// LastError); a null progress view is allowed everywhere.
struct IJWRYNDSBDeclareManager : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0xFC918F78, 0x7B69, 0x4E2F, {0xB8, 0x2F, 0x77, 0x52, 0x40, 0x41, 0xBA, 0x28}};
  virtual Ref<IErrorInfo> LastError() = 0;
  // The latest version of every month and category except invalidated ones,
  // loaded on first use and kept until ClearDeclareInfos (only what is
  // committed is kept); null with LastError 2000020 "加载申报反馈信息失败！"
  // when it cannot be loaded.
  virtual Ref<IJWRYNDSBDeclareInfos> GetDeclareInfos() = 0;
  // A record with the starting values of a new declaration of the current
  // tax month and the first report category.
  virtual Ref<IJWRYNDSBDeclareInfo> NewDeclareInfo() = 0;
  virtual Ref<IJWRYNDSBDeclareInfos> NewDeclareInfos() = 0;
  // Loads into infos (created when null, cleared otherwise). Empty texts and
  // negative numbers do not filter; a negative sbbz hides invalidated rows;
  // latestOnly keeps the highest SBCS of each month and category. The last
  // argument is not used.
  [[nodiscard]] virtual int32_t LoadObjects(Ref<IJWRYNDSBDeclareInfos>& infos, bool latestOnly, const std::string& sdyf,
                              const std::string& bblb, int32_t sbbz, int32_t sblx, int32_t sbcs,
                              const std::string& reserved) = 0;
  // Inserts or updates the row of the record's key; inside the caller's
  // transaction when one is open, else in its own.
  [[nodiscard]] virtual int32_t SaveDeclareInfo(IJWRYNDSBDeclareInfo* info) = 0;
  // Locks, writes and sends each declaration under business code "6012";
  // the first failure stops the batch.
  [[nodiscard]] virtual int32_t Declare(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t Feedback(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t StartAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t RevokedAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t InvalidDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) = 0;
  // The declarations of both report categories of the month from its saved
  // settlement rows; declared ones are left as they are.
  [[nodiscard]] virtual int32_t GenerateDeclareInfo(const std::string& sdyf, IProgressView* progress) = 0;
  virtual void ClearDeclareInfos() = 0;
};

// Payment manager: the host's payment service's operations in its order
// (kq/host/tax_pay_service.h), those of the annual settlement its own, the
// others handed to the service. Integer results are 0 for success and -1
// for failure (the reason in LastError), 1 where named; a null progress
// view is allowed everywhere.
struct IJWRYNDSBTaxPayManager : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0xA941A769, 0xD29B, 0x407E, {0x8D, 0xA9, 0x80, 0x90, 0xB7, 0xB9, 0x76, 0x71}};
  virtual Ref<IErrorInfo> LastError() = 0;
  // The payment register: the stored batches matching the condition, each
  // with its levy items, into items (created when null, cleared otherwise).
  [[nodiscard]] virtual int32_t LoadObjects(ITaxPayG3Condition* condition, Ref<ITaxPayG3PCItems>& items,
                                            IProgressView* progress) = 0;
  // The payment service's operations 3 and 4, its LastError copied.
  [[nodiscard]] virtual int32_t ServiceOperation1(ITaxPayG3PCItems* batches, Currency& owed) = 0;
  [[nodiscard]] virtual int32_t ServiceOperation2(ITaxPayG3PCItems* batches, int32_t flag,
                                                  ITaxPayG3PCItems* into) = 0;
  // The tax owed on the accepted, unpaid declarations of the condition's
  // months ("6043"), one batch per declaration; 1 when none is eligible.
  // Writes nothing.
  [[nodiscard]] virtual int32_t DownLoadMX(Ref<ITaxPayG3PCItems>& items, ITaxPayG3Condition* condition,
                                           IProgressView* progress) = 0;
  // Records the batches, sends the payment request ("6044") and applies the
  // deduction feedback; 1 when sent and the bureau gave no feedback yet.
  [[nodiscard]] virtual int32_t PayTax(ITaxPayG3Payer* payer, Ref<ITaxPayG3PCItems>& items,
                                       IProgressView* progress) = 0;
  [[nodiscard]] virtual int32_t FeedBack() = 0;
  virtual bool CanFeedBack() = 0;
  // Writes a payment list to a spreadsheet (kind, data set and file name of
  // info).
  [[nodiscard]] virtual int32_t ExprotObjects(IBusinessObject* info, IProgressView* progress) = 0;
  // The payment service's operations 10 to 12.
  virtual Ref<ITaxPayG3Condition> CreateServiceObject1() = 0;
  virtual Ref<ITaxPayG3Payer> CreateServiceObject2() = 0;
  virtual Ref<ITaxPayG3PCItems> CreatePCItems() = 0;
};

}  // namespace kq
