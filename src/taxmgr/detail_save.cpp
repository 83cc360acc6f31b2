// The statements of one detail row: insert, update and delete. A row is
// addressed within its summary by month and income item (wages and salaries)
// or by income item alone (the annual one-time bonus).
#include "kq/base/format_sql.h"
#include "kq/errors.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/taxmgr/save_statements.h"
#include "src/frame/sql_exec.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

// The 49 columns, 49 places and the 49 values in InsertDetailSQL pair up by position, so a new
// column has to be added at the same point in all three. Among the amounts' %f, the 27th (SKFDFS)
// and 41st (JSGS) are %d and the 31st (JZBL) is %q.
constexpr const char* kInsertRow =
    "INSERT INTO JWRYNDSBMXB(KJYWRID, HZID, MXSDYF, SDXM, BBLB, JNJZTS,  JWGXTS, JWGRXJTS, JWPXTS, QTTS, JNGZTS, "
    "JWGZTS, JNSD, JWSD, SRE_CJ,  SRE, ZFBT, HSBT, XYF, BQF, CCBT, TQF, YYPXF, ZNJYFBT, QTFY, MSSD, SKFDFS , "
    "SQKCXMHJ, FYKCBZ, SJJZE, JZBL, ZYKCJZE, WDKJZE, YNSSDE, SL, SSKCS,  YNSE, YKJSE, YZJSE, YBTSE, JSGS, GZFDSE, "
    "GZFDBL,  JNSDJNZF, JNSDJWZF, JWSDJNZF, JWSDJWZF, MSXMHJ, SDYF) VALUES(%d, %q, %q, %q, %q, %f, %f, %f, %f, %f, "
    "%f, %f, %f, %f, %f,  %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %d, %f, %f, %f, %q, %f,  %f, %f, %f, %f, %f, "
    "%f, %f, %f, %d, %f, %f, %f, %f, %f, %f, %f, %q)";

// Sets 46 columns: those of the insert without KJYWRID, HZID and SDXM, which only select the row.
// The closing %s takes finished SQL, the condition from DetailRowFilter, whose values were already
// formatted there.
constexpr const char* kUpdateRow =
    "UPDATE JWRYNDSBMXB SET BBLB = %q, JNJZTS = %f, JWGXTS = %f, JWGRXJTS = %f, JWPXTS = %f, QTTS = %f, JNGZTS = %f, "
    "JWGZTS = %f, JNSD = %f, JWSD = %f, SRE_CJ = %f, SRE = %f, ZFBT = %f, HSBT = %f, XYF = %f, BQF = %f, CCBT = %f, "
    "TQF = %f, YYPXF = %f, ZNJYFBT = %f, QTFY = %f, MSSD = %f, SKFDFS = %d, SQKCXMHJ = %f, FYKCBZ = %f, SJJZE = %f, "
    "JZBL = %q, ZYKCJZE = %f, WDKJZE = %f, YNSSDE = %f, SL = %f, SSKCS = %f, YNSE = %f, YKJSE = %f, YZJSE = %f, "
    "YBTSE = %f, JSGS = %d, GZFDSE = %f, GZFDBL = %f, JNSDJNZF = %f, JNSDJWZF = %f, JWSDJNZF = %f, JWSDJWZF = %f, "
    "MSXMHJ = %f, SDYF = %q,MXSDYF = %q WHERE KJYWRID = %d AND HZID = %q AND %s ";

// The row within its summary (DetailRowFilter).
std::string DetailRowFilter(IJWRYNDSBTaxDetailItem* row) {
  // A summary holds wage rows of several months under one SDXM, so the month has to tell them
  // apart. For another item the month is left out, which lets the update store a new MXSDYF. A
  // wage row's MXSDYF is both set and matched, so an update cannot move it to another month.
  if (row->GetSDXM() == SDXMDict()->WageCode())
    return FormatSQL("MXSDYF = %q AND SDXM = %q", {row->GetMXSDYF(), row->GetSDXM()});
  return FormatSQL("SDXM = %q", {row->GetSDXM()});
}

// Runs the statement; a failure is logged under method and answers false.
bool Execute(const std::string& method, const std::string& sql) {
  std::string error;
  if (ExecuteSQL(sql, error)) return true;
  LogExecuteError(method, sql, error);
  return false;
}

// Called inside the operation and before the row is dereferenced, so that a null row is handled
// like any other raised error.
void RequireRow(IJWRYNDSBTaxDetailItem* row) {
  if (!row) throw Error("明细数据为空。");
}

}  // namespace

// The row must not be null, as it is dereferenced at once; SaveObject_Insert calls RequireRow
// first, and another caller has to make sure of it too.
std::string InsertDetailSQL(IJWRYNDSBTaxDetailItem* row) {
  IJWRYNDSBTaxDetailItem& r = *row;
  // Two amounts swapped here would still format, since both take %f, and each would be stored in
  // the other's column.
  return FormatSQL(
      kInsertRow,
      {r.GetKJYWRID(), r.GetHZID(),     r.GetMXSDYF(),   r.GetSDXM(),     r.GetBBLB(),    r.GetJNJZTS(),
       r.GetJWGXTS(),  r.GetJWGRXJTS(), r.GetJWPXTS(),   r.GetQTTS(),     r.GetJNGZTS(),  r.GetJWGZTS(),
       r.GetJNSD(),    r.GetJWSD(),     r.GetSRE_CJ(),   r.GetSRE(),      r.GetZFBT(),    r.GetHSBT(),
       r.GetXYF(),     r.GetBQF(),      r.GetCCBT(),     r.GetTQF(),      r.GetYYPXF(),   r.GetZNJYFBT(),
       r.GetQTFY(),    r.GetMSSD(),     r.GetSKFDFS(),   r.GetSQKCXMHJ(), r.GetFYKCBZ(),  r.GetSJJZE(),
       r.GetJZBL(),    r.GetZYKCJZE(),  r.GetWDKJZE(),   r.GetYNSSDE(),   r.GetSL(),      r.GetSSKCS(),
       r.GetYNSE(),    r.GetYKJSE(),    r.GetYZJSE(),    r.GetYBTSE(),    r.GetJSGS(),    r.GetGZFDSE(),
       r.GetGZFDBL(),  r.GetJNSDJNZF(), r.GetJNSDJWZF(), r.GetJWSDJNZF(), r.GetJWSDJWZF(), r.GetMSXMHJ(),
       r.GetSDYF()});
}

bool TJWRYNDSBTaxManager::SaveObject_Insert(IJWRYNDSBTaxDetailItem* row) {
  const std::string method = "TJWRYNDSBTaxManager.SaveObject_Insert";
  // Passing lastError_ lets a raised error reach the error information. A statement that fails in
  // Execute raises nothing and comes back as a plain false.
  return RunOperation(lastError_.get(), method, false, [&] {
    RequireRow(row);
    return Execute(method, InsertDetailSQL(row));
  });
}

bool TJWRYNDSBTaxManager::SaveObject_Update(IJWRYNDSBTaxDetailItem* row) {
  const std::string method = "TJWRYNDSBTaxManager.SaveObject_Update";
  // A raised error is logged only; the error information is left as it is.
  return RunOperation(static_cast<IErrorInfo*>(nullptr), method, false, [&] {
    RequireRow(row);
    IJWRYNDSBTaxDetailItem& r = *row;
    // The values follow the SET list, then come the three for the WHERE clause: KJYWRID, HZID and
    // the finished row condition.
    const std::string sql = FormatSQL(
        kUpdateRow,
        {r.GetBBLB(),     r.GetJNJZTS(),   r.GetJWGXTS(),   r.GetJWGRXJTS(), r.GetJWPXTS(),  r.GetQTTS(),
         r.GetJNGZTS(),   r.GetJWGZTS(),   r.GetJNSD(),     r.GetJWSD(),     r.GetSRE_CJ(),  r.GetSRE(),
         r.GetZFBT(),     r.GetHSBT(),     r.GetXYF(),      r.GetBQF(),      r.GetCCBT(),    r.GetTQF(),
         r.GetYYPXF(),    r.GetZNJYFBT(),  r.GetQTFY(),     r.GetMSSD(),     r.GetSKFDFS(),  r.GetSQKCXMHJ(),
         r.GetFYKCBZ(),   r.GetSJJZE(),    r.GetJZBL(),     r.GetZYKCJZE(),  r.GetWDKJZE(),  r.GetYNSSDE(),
         r.GetSL(),       r.GetSSKCS(),    r.GetYNSE(),     r.GetYKJSE(),    r.GetYZJSE(),   r.GetYBTSE(),
         r.GetJSGS(),     r.GetGZFDSE(),   r.GetGZFDBL(),   r.GetJNSDJNZF(), r.GetJNSDJWZF(), r.GetJWSDJNZF(),
         r.GetJWSDJWZF(), r.GetMSXMHJ(),   r.GetSDYF(),     r.GetMXSDYF(),   r.GetKJYWRID(), r.GetHZID(),
         DetailRowFilter(row)});
    return Execute(method, sql);
  });
}

bool TJWRYNDSBTaxManager::SaveObject_Delete(IJWRYNDSBTaxDetailItem* row) {
  const std::string method = "TJWRYNDSBTaxManager.SaveObject_Delete";
  return RunOperation(lastError_.get(), method, false, [&] {
    RequireRow(row);
    // Matches the month for every income item, unlike DetailRowFilter, so the row's MXSDYF has to
    // be the stored one for a bonus row as well.
    const std::string sql =
        FormatSQL("DELETE FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q AND MXSDYF = %q AND SDXM = %q",
                  {row->GetKJYWRID(), row->GetHZID(), row->GetMXSDYF(), row->GetSDXM()});
    return Execute(method, sql);
  });
}

}  // namespace kq
