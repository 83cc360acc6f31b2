// The statements of one summary: insert (with the duplicate check and its
// rows through a nested detail batch), update and delete (both refused for
// a declared summary).
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/errors.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/taxmgr/save_statements.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

// A period matches only when both dates are equal: a stored summary from 2019-01-01 to 2019-12-31
// does not clash here with one that begins on 2019-03-01. SDYF is selected but not compared; it
// only names the stored month in the refusal.
constexpr const char* kDuplicateCheck =
    "SELECT SDYF FROM JWRYNDSBHZB WHERE KJYWRID = %d AND NSRID = %q  AND  BBLB = %q AND QSRQ = %q AND ZZRQ = %q ";

// Eighteen columns and eighteen placeholders. FormatSQL gets its arguments as a plain list, so a
// column added here needs its placeholder and, at the same position, its value in
// InsertSummarySQL.
constexpr const char* kInsertSummary =
    "INSERT INTO JWRYNDSBHZB (KJYWRID ,WYID ,BBLB ,SDYF ,QSRQ ,ZZRQ ,NSRID ,SFGG, ZHNS, JNWFWDW1, JNWFWZW1, "
    "JNWFWDD1, JNWFWDW2, JNWFWZW2, JNWFWDD2, JNWFWDW3, JNWFWZW3, JNWFWDD3)VALUES(%d, %q, %q, %q, %q, %q, %q, %d, "
    "%d, %q, %q, %q, %q, %q, %q, %q, %q, %q)";

// Thirteen values are set and five more find the record. WYID, BBLB, SDYF and NSRID stand only in
// the WHERE part, so this statement cannot move a summary to another taxpayer, category or month.
constexpr const char* kUpdateSummary =
    "UPDATE JWRYNDSBHZB SET QSRQ = %q, ZZRQ = %q, SFGG = %d, ZHNS = %d, JNWFWDW1 = %q, JNWFWZW1 = %q, JNWFWDD1 = "
    "%q, JNWFWDW2 = %q, JNWFWZW2 = %q, JNWFWDD2 = %q, JNWFWDW3 = %q, JNWFWZW3 = %q, JNWFWDD3 = %q WHERE KJYWRID = "
    "%d  AND WYID = %q AND BBLB = %q AND SDYF = %q AND NSRID = %q";

// The start of SQLite's message, which goes on with the table and column names; it is therefore
// searched for inside the error text, not compared with the whole.
constexpr const char* kUniqueFailed = "UNIQUE constraint failed";

// Called inside the RunOperation body of each operation, so that the exception ends there and
// becomes the answer false.
void RequireSummary(IJWRYNDSBTaxSummaryItem* summary) {
  if (!summary) throw Error("汇总数据为空。");
}

std::string TaxpayerName(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  return taxpayer ? taxpayer->XM() : std::string();
}

std::string TaxpayerId(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  return taxpayer ? taxpayer->NSRID() : std::string();
}

std::string MonthName(const std::string& month) { return BaseFuncs()->FormatMonthText(month, "yyyy年MM月"); }

// A declared summary is neither updated nor deleted.
std::string DeclaredMessage(IJWRYNDSBTaxSummaryItem* summary) {
  return Format("纳税人【%s】%s【%s】已申报。", TaxpayerName(summary).c_str(),
                BBLBDict()->CodeToName(summary->GetBBLB()).c_str(), MonthName(summary->GetSDYF()).c_str());
}

}  // namespace

// Only builds the text and runs nothing. The dates pass through SqlDate as they do for the
// duplicate check, so that the stored and the searched text agree.
std::string InsertSummarySQL(IJWRYNDSBTaxSummaryItem* summary) {
  return FormatSQL(kInsertSummary,
                   {summary->GetKJYWRID(), summary->GetWYID(), summary->GetBBLB(), summary->GetSDYF(),
                    SqlDate(summary->GetQSRQ()), SqlDate(summary->GetZZRQ()), TaxpayerId(summary),
                    summary->GetSFGG(), summary->GetZHNS(), summary->GetJNWFWDW1(), summary->GetJNWFWZW1(),
                    summary->GetJNWFWDD1(), summary->GetJNWFWDW2(), summary->GetJNWFWZW2(), summary->GetJNWFWDD2(),
                    summary->GetJNWFWDW3(), summary->GetJNWFWZW3(), summary->GetJNWFWDD3()});
}

// Checks for a duplicate, inserts the summary, then saves its rows. A failed step returns at once,
// so the rows are not tried when the summary's own statement fails.
bool TJWRYNDSBTaxManager::SaveObject_Insert(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress) {
  const std::string method = "TJWRYNDSBTaxManager.SaveObject_Insert";
  return RunOperation(lastError_.get(), method, false, [&] {
    RequireSummary(summary);
    Ref<IBBLBCodeDict> categories = BBLBDict();
    const std::string bblb = summary->GetBBLB();
    const std::string category = bblb == categories->AnnualCode() ? categories->AnnualName() : categories->OtherName();
    const std::string name = TaxpayerName(summary);
    const std::string nsrid = TaxpayerId(summary);
    const std::string qsrq = SqlDate(summary->GetQSRQ());
    const std::string zzrq = SqlDate(summary->GetZZRQ());

    // One summary per taxpayer, category and period.
    std::string error;
    Ref<IDBQuery> existing =
        OpenQuery(FormatSQL(kDuplicateCheck, {Agent()->KJYWRID(), nsrid, bblb, qsrq, zzrq}), error);
    if (!existing) {
      lastError_->SetError(kErrBusiness, Format("查询纳税人【%s】是否填写过%s数据出错。", name.c_str(), category.c_str()));
      return false;
    }
    if (!existing->IsEmpty()) {
      const std::string month = MonthName(existing->Fields()->FieldByIndex(0)->AsString());
      // Names the stored summary's month, which can differ from the new one: with 201912 stored, a
      // new summary for 202001 over the same period is refused with a text naming December 2019.
      const std::string message = Format("纳税人【%s】已在【%s】填写过【%s】年度的【%s】数据。", name.c_str(),
                                         month.c_str(), summary->GetSBND().c_str(), category.c_str());
      lastError_->SetError(kErrBusiness, message);
      LogFailure(message);
      return false;
    }

    const std::string sql = InsertSummarySQL(summary);
    if (!ExecuteSQL(sql, error)) {
      StatementFailed(method, sql, error);
      // Comes after StatementFailed, so that this message with the taxpayer's name is the last one
      // set.
      if (error.find(kUniqueFailed) != std::string::npos)
        lastError_->SetError(kErrBusiness, Format("保存纳税人【%s】数据出错。", name.c_str()));
      return false;
    }

    Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
    if (!rows || rows->GetCount() == 0) return false;
    // The rows in their own batch; its report file is what a failure names.
    // The summary is saved only with every one of its rows. The batch keeps
    // the caches once its transaction is committed.
    const DetailBatchResult rowsSaved = SaveDetailBatch(rows.get(), kSaveInsert, progress, true);
    // Both must be zero: result 0 with one failed row still answers false.
    return rowsSaved.result == 0 && rowsSaved.failures == 0;
  });
}

// The declared guard precedes any statement. The summary's record is written first, then its rows
// one by one through the overload for a detail item; this body opens no transaction and undoes
// nothing itself.
bool TJWRYNDSBTaxManager::SaveObject_Update(IJWRYNDSBTaxSummaryItem* summary) {
  const std::string method = "TJWRYNDSBTaxManager.SaveObject_Update";
  return RunOperation(lastError_.get(), method, false, [&] {
    RequireSummary(summary);
    if (summary->GetIsDeclared()) {
      lastError_->SetError(kErrCaught, DeclaredMessage(summary));
      return false;
    }
    const std::string sql = FormatSQL(
        kUpdateSummary,
        {SqlDate(summary->GetQSRQ()), SqlDate(summary->GetZZRQ()), summary->GetSFGG(), summary->GetZHNS(),
         summary->GetJNWFWDW1(), summary->GetJNWFWZW1(), summary->GetJNWFWDD1(), summary->GetJNWFWDW2(),
         summary->GetJNWFWZW2(), summary->GetJNWFWDD2(), summary->GetJNWFWDW3(), summary->GetJNWFWZW3(),
         summary->GetJNWFWDD3(), summary->GetKJYWRID(), summary->GetWYID(), summary->GetBBLB(), summary->GetSDYF(),
         TaxpayerId(summary)});
    std::string error;
    if (!ExecuteSQL(sql, error)) {
      StatementFailed(method, sql, error);
      return false;
    }
    Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
    if (!rows) return false;
    // Rows are only updated: a row missing from the table stays missing.
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
      if (!SaveObject_Update(rows->GetDetail(i).get())) {
        // The first failing row ends the loop, and the general database message replaces whatever
        // that row's save recorded.
        lastError_->SetError(kErrDatabase, kMsgDatabase);
        return false;
      }
    }
    return true;
  });
}

// Both statements work by key, without loading the rows: HZID in the detail table holds the
// summary's WYID.
bool TJWRYNDSBTaxManager::SaveObject_Delete(IJWRYNDSBTaxSummaryItem* summary) {
  const std::string method = "TJWRYNDSBTaxManager.SaveObject_Delete";
  return RunOperation(lastError_.get(), method, false, [&] {
    RequireSummary(summary);
    if (summary->GetIsDeclared()) {
      lastError_->SetError(kErrCaught, DeclaredMessage(summary));
      return false;
    }
    std::string error;
    std::string sql =
        FormatSQL("DELETE FROM JWRYNDSBHZB WHERE KJYWRID = %d AND WYID = %q", {summary->GetKJYWRID(), summary->GetWYID()});
    if (!ExecuteSQL(sql, error)) {
      StatementFailed(method, sql, error);
      return false;
    }
    if (!summary->GetDetailItems()) return false;
    // The same variable is used again so that StatementFailed below gets the statement that really
    // failed.
    sql = FormatSQL("DELETE FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q",
                    {summary->GetKJYWRID(), summary->GetWYID()});
    if (!ExecuteSQL(sql, error)) {
      StatementFailed(method, sql, error);
      return false;
    }
    return true;
  });
}

}  // namespace kq
