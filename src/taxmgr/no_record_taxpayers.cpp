/*
 * Walks the whole register and runs one existence query for each taxpayer that passes the
 * in-memory filter, adding those for whom no row comes back. The first query that cannot be opened
 * ends the walk.
 */
#include "src/taxmgr/no_record_taxpayers.h"

#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/errors.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_keys.h"

namespace kq {

Status LoadNoRecordTaxpayers(const std::string& sdyf, Ref<INsrItems>& taxpayers) {
  ITaxNsrManager* reg = TaxNsrManager();
  if (!reg) throw Error("创建纳税人管理服务接口失败！");
  if (!taxpayers) taxpayers = reg->NewList();
  Ref<INsrItems> all = reg->AllTaxpayers();
  const int32_t kjywrid = Agent()->KJYWRID();
  const std::string annual = BBLBDict()->AnnualCode();
  // A sdyf in 2024 gives year 2023, so only a row dated exactly 2023-01-01 to 2023-12-31 counts as
  // a summary.
  const int32_t year = YearOfMonth(sdyf) - 1;
  const std::string first = Format("%04d-01-01", year);
  const std::string last = Format("%04d-12-31", year);
  for (int32_t i = 0; i < all->GetCount(); ++i) {
    Ref<INsrItem> taxpayer = all->GetNsrItem(i);
    // These tests come before the query, so a taxpayer who fails them costs no statement.
    if (!taxpayer || taxpayer->StatusNo() != 0 || !taxpayer->ForeignFlag() || !taxpayer->SecondFilingFlag())
      continue;
    const std::string sql = FormatSQL(
        "SELECT 1 FROM JWRYNDSBHZB WHERE KJYWRID = %d AND  BBLB = %q AND QSRQ = %q AND ZZRQ = %q AND NSRID = %q ",
        {kjywrid, annual, first, last, taxpayer->NSRID()});
    std::string error;
    Ref<IDBQuery> query = OpenQuery(sql, error);
    if (!query) return StatementStatus(sql, error);
    if (query->IsEmpty()) taxpayers->AddNsrItem(taxpayer.get());
  }
  return Status::Ok();
}

}  // namespace kq
