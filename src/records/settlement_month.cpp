// The reads a declaration makes of a month's settlement: its totals, the
// certificate's groups by item and rate, and the two streamed reads of the
// withholding report and the settlement details.
#include "kq/base/format_sql.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/settlement_store.h"

namespace kq {

namespace {

// The placeholders run agent, category, month, unlike the other statements here, so ForMonth must
// not fill this one. The alias SJYNSE carries the sum of YBTSE, while the alias YBTSE is a
// constant 0. The month is tested on the joined summary, which drops a row without a summary
// despite the LEFT JOIN.
constexpr const char* kTotalsSql =
    "SELECT  count(DISTINCT HZID) AS NSRC, count(DISTINCT NSRID) AS NSRS, sum(SRE) AS SRE, sum(YBTSE) AS SJYNSE, "
    "sum(0) AS YBTSE FROM JWRYNDSBMXB t1 LEFT JOIN JWRYNDSBHZB t2 ON t1.HZID = t2.WYID WHERE t1.KJYWRID = %d AND "
    "t1.BBLB = %q AND t2.SDYF = %q";

// One group for each pair of item and rate: rows of one item at two rates give two groups. Only
// the item is sorted, so the order of the rates within an item is not fixed. JMSE is a constant 0.
constexpr const char* kRateGroupsSql =
    "select SDXM, SL, COUNT(1) + 0 as RecordCount, SUM(SRE) + 0.00 as SRE, SUM(YNSE) + 0.00 as YNSE, 0.00 as JMSE, "
    "SUM(YNSSDE) + 0.00 as YNSSDE, SUM(YBTSE) + 0.00 as SJYNSE, SUM(MSXMHJ) + 0.00 as MSXMHJ from JWRYNDSBMXB t1 "
    "LEFT JOIN JWRYNDSBHZB t2 ON t1.HZID = t2.WYID where t1.KJYWRID = %d and t2.SDYF = %q AND t1.BBLB = %q group "
    "by SDXM, SL  ORDER BY SDXM";

// Columns the table does not supply are constant 0.00, and YKJSEHJ repeats the sum of YNSE.
// ZYKCJZEHJ adds ZYKCJZE and WDKJZE row by row, so a row where either is null adds nothing to it.
// Without rows count1 is 0 and the sums are null.
constexpr const char* kReportTotalsSql =
    "SELECT count(*) as count1, SUM(SRE) + 0.00 as  SREHJ, SUM(MSSD) + 0.00 as  MSSDHJ, 0.00 as  YLBXHJ, 0.00 as  "
    "YLOBXHJ, 0.00 as  SYBXHJ, 0.00 as  ZFGJJHJ, 0.00 as  CCYZHJ, 0.00 as  YXKCSFHJ, 0.00 as  QTHJ, SUM(SQKCXMHJ) + "
    "0.00 as  SQKCXMHJHJ, SUM(FYKCBZ) + 0.00 as  FYKCBZHJ, SUM(ZYKCJZE + WDKJZE) + 0.00 as  ZYKCJZEHJ, SUM(YNSSDE) + "
    "0.00 as  YNSSDEHJ, SUM(YNSE) + 0.00 as  YNSEHJ, 0.00 as  JMSEHJ, SUM(YNSE) + 0.00 as YKJSEHJ, 0.00 as YSBSEHJ, "
    "SUM(YBTSE) + 0.00 as SJYNSEHJ from JWRYNDSBMXB t1 LEFT JOIN JWRYNDSBHZB t2 ON t1.HZID = t2.WYID where "
    "t1.kjywrid=%d and t2.sdyf = %q and t1.bblb=%q";

// The columns of ReportColumn.
constexpr const char* kReportRowsSql =
    "SELECT n.xm, n.ZZLX, n.ZZHM, SDXM, QSRQ, ZZRQ, SRE, MSSD, 0 AS YLBX, 0 AS YLOBX, 0 AS SYBX, 0 AS ZFGJJ, 0 AS "
    "CCYZ, 0 AS YXKCSF, 0 AS QT, SQKCXMHJ, FYKCBZ, (ZYKCJZE + WDKJZE) AS ZYKCJZE, YNSSDE,  SL, SSKCS, YNSE, 0 AS "
    "JMSE, 0 AS YSBSE, YBTSE AS SJYNSE, n.nsrsbh, t2.nsrid, n.GJ, '' AS BZ FROM JWRYNDSBMXB AS t1 JOIN JWRYNDSBHZB "
    "t2  JOIN nsrjcxxzb as n on t1.HZID = t2.WYID AND t2.nsrid = n.nsrid WHERE t1.kjywrid=%d and t2.sdyf=%q and "
    "t1.bblb=%q ORDER BY t2.sdyf DESC";

// The columns of DetailColumn. The summaries are read by their primary key
// ("+" keeps the month and category from choosing another index), each row
// by its summary's key: no sort.
constexpr const char* kDetailRowsSql =
    "SELECT A.WYID, A.QSRQ, A.ZZRQ, A.SFGG, A.ZHNS, A.JNWFWDW1, A.JNWFWZW1, A.JNWFWDD1, A.JNWFWDW2, A.JNWFWZW2, "
    "A.JNWFWDD2, A.JNWFWDW3, A.JNWFWZW3, A.JNWFWDD3, N.ZZLX, N.ZZHM, N.XM, N.GJ, N.NSRID, B.KJYWRID, B.SDYF, "
    "B.MXSDYF, B.SDXM, B.BBLB, B.JNJZTS, B.JWGXTS, B.JWGRXJTS, B.JWPXTS, B.QTTS, B.JNGZTS, B.JWGZTS, B.ZFBT, B.HSBT, "
    "B.XYF, B.BQF, B.CCBT, B.TQF, B.YYPXF, B.ZNJYFBT, B.QTFY, B.JNSDJNZF, B.JNSDJWZF, B.JWSDJNZF, B.JWSDJWZF, B.JNSD, "
    "B.JWSD, B.SRE_CJ, B.SRE, B.MSSD, B.SKFDFS, B.GZFDSE, B.GZFDBL, B.SQKCXMHJ, B.FYKCBZ, B.SJJZE, B.JZBL, B.ZYKCJZE, "
    "B.WDKJZE, B.YNSSDE, B.SL, B.SSKCS, B.MSXMHJ, B.YNSE, B.YKJSE, B.YZJSE, B.YBTSE, B.JSGS FROM JWRYNDSBHZB A JOIN "
    "NSRJCXXZB N ON N.KJYWRID = A.KJYWRID AND N.NSRID = A.NSRID JOIN JWRYNDSBMXB B ON B.KJYWRID = A.KJYWRID AND "
    "B.HZID = A.WYID WHERE A.KJYWRID = %d AND +A.SDYF = %q AND +A.BBLB = %q ORDER BY A.WYID, B.SDXM, B.MXSDYF";

// The month in the order a statement takes it: agent, month, category.
std::string ForMonth(const char* tmpl, const SettlementMonth& month) {
  return FormatSQL(tmpl, {month.kjywrid, month.sdyf, month.bblb});
}

// On failure the caller's query is left null and the Status carries the statement with the
// database's text.
Status Opened(const std::string& sql, Ref<IDBQuery>* query) {
  std::string error;
  *query = OpenQuery(sql, error);
  return *query ? Status::Ok() : StatementStatus(sql, error);
}

// A column of the current row by name: a missing or null one reads as 0.
Currency AmountOf(IDBFields* fields, const char* name) {
  Ref<IDBField> field = fields->FieldByName(name);
  return !field || field->IsNull() ? Currency{} : field->AsCurrency();
}

int32_t IntegerOf(IDBFields* fields, const char* name) {
  Ref<IDBField> field = fields->FieldByName(name);
  return !field || field->IsNull() ? 0 : field->AsInteger();
}

}  // namespace

Status ReadMonthTotals(const SettlementMonth& month, MonthTotals* totals) {
  *totals = MonthTotals{};
  Ref<IDBQuery> query;
  // The arguments are given by hand because this template wants the category before the month.
  KQ_RETURN_IF_ERROR(Opened(FormatSQL(kTotalsSql, {month.kjywrid, month.bblb, month.sdyf}), &query));
  Ref<IDBFields> fields = query->Fields();
  // An aggregate without GROUP BY returns one row even for an empty month, and its count is then
  // 0, not null. Such a month passes this test and gets its zeros from the null sums, which
  // AmountOf reads as 0.
  if (query->Eof() || fields->FieldByIndex(0)->IsNull()) return Status::Ok();
  totals->summaries = IntegerOf(fields.get(), "NSRC");
  totals->taxpayers = IntegerOf(fields.get(), "NSRS");
  totals->income = AmountOf(fields.get(), "SRE");
  totals->tax = AmountOf(fields.get(), "SJYNSE");
  return Status::Ok();
}

Status ReadRateGroups(const SettlementMonth& month, std::vector<RateGroup>* groups) {
  groups->clear();
  Ref<IDBQuery> query;
  KQ_RETURN_IF_ERROR(Opened(FormatSQL(kRateGroupsSql, {month.kjywrid, month.sdyf, month.bblb}), &query));
  // No rows means no groups and an Ok status; the list was emptied before the query, so a failed
  // one leaves it empty too.
  for (; !query->Eof(); query->Next()) {
    Ref<IDBFields> f = query->Fields();
    RateGroup g;
    g.SDXM = f->FieldByName("SDXM")->AsString();
    g.SL = AmountOf(f.get(), "SL");
    g.rows = f->FieldByName("RecordCount")->AsInteger();
    g.SRE = AmountOf(f.get(), "SRE");
    g.YNSE = AmountOf(f.get(), "YNSE");
    g.JMSE = AmountOf(f.get(), "JMSE");
    g.YNSSDE = AmountOf(f.get(), "YNSSDE");
    g.SJYNSE = AmountOf(f.get(), "SJYNSE");
    g.MSXMHJ = AmountOf(f.get(), "MSXMHJ");
    groups->push_back(std::move(g));
  }
  return Status::Ok();
}

// The open query passes to the caller, who reads the single row from it.
Status ReadReportTotals(const SettlementMonth& month, Ref<IDBQuery>* totals) {
  return Opened(ForMonth(kReportTotalsSql, month), totals);
}

// Only builds the statement; the database is first reached in Open. The inner join to the taxpayer
// table leaves out a row whose summary has no taxpayer record, a join the report's totals do not
// make.
SettlementRows SettlementRows::ReportRows(const SettlementMonth& month) {
  return SettlementRows(ForMonth(kReportRowsSql, month));
}

// Inner joins again: a summary without rows, or without a taxpayer record of the same agent, does
// not appear.
SettlementRows SettlementRows::DetailRows(const SettlementMonth& month) {
  return SettlementRows(ForMonth(kDetailRowsSql, month));
}

// Must succeed before Eof, Next or a cell is used, since query_ is null until here.
Status SettlementRows::Open() {
  query_ = DB()->NewQuery();
  // A null forward_ or cells_ means the host lacks that interface; the plain query then does the
  // work.
  forward_ = QueryRef<IDBForwardQuery>(query_);
  if (!(forward_ ? forward_->OpenForward(sql_) : query_->OpenSQL(sql_)))
    return StatementStatus(sql_, query_->LastErrorText());
  cells_ = QueryRef<IDBRowCells>(query_);
  return Status::Ok();
}

void SettlementRows::Next() {
  query_->Next();
  // The cached fields belong to the row just left; dropping them makes Field fetch those of the
  // new row.
  fields_.reset();
}

Ref<IDBField> SettlementRows::Field(int32_t column) {
  // Fetched once for a row and kept, so reading many cells asks the query only once. Used only
  // when cells_ is null.
  if (!fields_) fields_ = query_->Fields();
  return fields_->FieldByIndex(column);
}

Status SettlementRows::ReadThrough() {
  // The end of a forward read may also be a failure, so a caller checks this after the loop before
  // trusting the rows as complete. Without forward_ there is nothing to ask and the answer is Ok.
  if (forward_ && forward_->ReadFailed()) return StatementStatus(sql_, query_->LastErrorText());
  return Status::Ok();
}

void SettlementRows::Close() {
  // The interfaces taken from the query are released before the query itself. Afterwards query_ is
  // null, so only Open may follow.
  cells_.reset();
  fields_.reset();
  forward_.reset();
  query_.reset();
}

}  // namespace kq
