// The months with settlement data: the stored declaration months and the
// current tax month, newest first.
#include "kq/base/format_sql.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

// The result is text rather than a status code: when the query cannot be opened the caller gets an
// empty string, and the reason is reported through lastError_.
std::string TJWRYNDSBTaxManager::ValidSDYF() {
  const std::string method = "TJWRYNDSBTaxManager.ValidSDYF";
  std::string text;
  RunProcedure(lastError_.get(), method, [&] {
    // UNION drops duplicates, so the current tax month appears once even if it is already stored,
    // and it appears when the agent has no stored rows at all.
    const std::string sql =
        FormatSQL("SELECT DISTINCT SDYF FROM JWRYNDSBHZB WHERE KJYWRID = %d  UNION SELECT %q ORDER BY SDYF DESC",
                  {Agent()->KJYWRID(), Period()->CurrentTaxMonth()});
    std::string error;
    Ref<IDBQuery> query = OpenQuery(sql, error);
    if (!query) {
      ReportStatus(lastError_.get(), method, StatementStatus(sql, error));
      return;
    }
    Ref<IBaseFuncs> funcs = BaseFuncs();
    for (; !query->Eof(); query->Next()) {
      const std::string month = query->Fields()->FieldByIndex(0)->AsString();
      // A value shorter than six characters cannot hold a year and month and is skipped. Each
      // month kept ends with a line break, the last one included.
      if (month.size() >= 6) text += funcs->FormatMonthText(month, "yyyy年MM月") + "\r\n";
    }
  });
  return text;
}

}  // namespace kq
