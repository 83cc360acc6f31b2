/*
 * Turns summaries and detail rows into SQL and runs it against the two settlement tables. A public
 * call that returns a Status first refuses a null record, then applies its rule or rounds the row,
 * then builds the text and executes it. Row values come from the project's own record class
 * directly or, for other classes, through the interface; one macro list keeps both paths in the
 * same column order. The functions that return only SQL text neither check for null nor round, so
 * their callers do both first. InsertSummaryRow does not look for duplicates itself:
 * CheckNewSettlement has to run before it.
 */
#include "src/records/settlement_store.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/error_info.h"
#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_keys.h"

namespace kq {

namespace {

// Both ends of the period must be equal, so a period that merely overlaps a stored one does not
// count as a duplicate. The month is selected because the refusal names it.
constexpr const char* kDuplicateCheck =
    "SELECT SDYF FROM JWRYNDSBHZB WHERE KJYWRID = %d AND NSRID = %q  AND  BBLB = %q AND QSRQ = %q AND ZZRQ = %q ";

// 18 columns and 18 placeholders, filled by position from InsertSummarySQL.
constexpr const char* kInsertSummary =
    "INSERT INTO JWRYNDSBHZB (KJYWRID ,WYID ,BBLB ,SDYF ,QSRQ ,ZZRQ ,NSRID ,SFGG, ZHNS, JNWFWDW1, JNWFWZW1, "
    "JNWFWDD1, JNWFWDW2, JNWFWZW2, JNWFWDD2, JNWFWDW3, JNWFWZW3, JNWFWDD3)VALUES(%d, %q, %q, %q, %q, %q, %q, %d, "
    "%d, %q, %q, %q, %q, %q, %q, %q, %q, %q)";

// 13 values, then 5 for the filter. Category, month and taxpayer are part of the filter and not of
// the SET list, so a record in which one of them was changed no longer finds its stored row.
constexpr const char* kUpdateSummary =
    "UPDATE JWRYNDSBHZB SET QSRQ = %q, ZZRQ = %q, SFGG = %d, ZHNS = %d, JNWFWDW1 = %q, JNWFWZW1 = %q, JNWFWDD1 = "
    "%q, JNWFWDW2 = %q, JNWFWZW2 = %q, JNWFWDD2 = %q, JNWFWDW3 = %q, JNWFWZW3 = %q, JNWFWDD3 = %q WHERE KJYWRID = "
    "%d  AND WYID = %q AND BBLB = %q AND SDYF = %q AND NSRID = %q";

// Four key values come first, then the 45 of KQ_ROW_VALUES in the same order. Values are bound by
// position, so a column added or moved here must be added or moved in that list and in kUpdateRow.
constexpr const char* kInsertRow =
    "INSERT INTO JWRYNDSBMXB(KJYWRID, HZID, MXSDYF, SDXM, BBLB, JNJZTS,  JWGXTS, JWGRXJTS, JWPXTS, QTTS, JNGZTS, "
    "JWGZTS, JNSD, JWSD, SRE_CJ,  SRE, ZFBT, HSBT, XYF, BQF, CCBT, TQF, YYPXF, ZNJYFBT, QTFY, MSSD, SKFDFS , "
    "SQKCXMHJ, FYKCBZ, SJJZE, JZBL, ZYKCJZE, WDKJZE, YNSSDE, SL, SSKCS,  YNSE, YKJSE, YZJSE, YBTSE, JSGS, GZFDSE, "
    "GZFDBL,  JNSDJNZF, JNSDJWZF, JWSDJNZF, JWSDJWZF, MSXMHJ, SDYF) VALUES(%d, %q, %q, %q, %q, %f, %f, %f, %f, %f, "
    "%f, %f, %f, %f, %f,  %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %d, %f, %f, %f, %q, %f,  %f, %f, %f, %f, %f, "
    "%f, %f, %f, %d, %f, %f, %f, %f, %f, %f, %f, %q)";

// The closing %s takes the finished condition of DetailRowFilter, whose values are already quoted.
// MXSDYF is set as well: a wage row is found by that same month and keeps it, while a row of
// another item is found by item alone and takes the record's month.
constexpr const char* kUpdateRow =
    "UPDATE JWRYNDSBMXB SET BBLB = %q, JNJZTS = %f, JWGXTS = %f, JWGRXJTS = %f, JWPXTS = %f, QTTS = %f, JNGZTS = %f, "
    "JWGZTS = %f, JNSD = %f, JWSD = %f, SRE_CJ = %f, SRE = %f, ZFBT = %f, HSBT = %f, XYF = %f, BQF = %f, CCBT = %f, "
    "TQF = %f, YYPXF = %f, ZNJYFBT = %f, QTFY = %f, MSSD = %f, SKFDFS = %d, SQKCXMHJ = %f, FYKCBZ = %f, SJJZE = %f, "
    "JZBL = %q, ZYKCJZE = %f, WDKJZE = %f, YNSSDE = %f, SL = %f, SSKCS = %f, YNSE = %f, YKJSE = %f, YZJSE = %f, "
    "YBTSE = %f, JSGS = %d, GZFDSE = %f, GZFDBL = %f, JNSDJNZF = %f, JNSDJWZF = %f, JWSDJNZF = %f, JWSDJWZF = %f, "
    "MSXMHJ = %f, SDYF = %q,MXSDYF = %q WHERE KJYWRID = %d AND HZID = %q AND %s ";

// The start of SQLite's message for a broken unique key. InsertSummaryRow recognises the case by
// this text alone, so it must match the database's wording exactly.
constexpr const char* kUniqueFailed = "UNIQUE constraint failed";

// The amount fields of a row, each once: what RoundToStored rounds.
using AmountGet = Currency (IJWRYNDSBTaxDetailItem::*)();
using AmountSet = void (IJWRYNDSBTaxDetailItem::*)(Currency);
// A getter and setter of the interface, so that one loop can go over all amounts.
struct AmountField {
  AmountGet get;
  AmountSet set;
};
#define KQ_AMOUNT(Name) {&IJWRYNDSBTaxDetailItem::Get##Name, &IJWRYNDSBTaxDetailItem::Set##Name}
// Holds the 40 amounts of KQ_ROW_VALUES. An amount missing here would still be written with two
// decimals but keep its further ones in the record, so record and table would differ.
constexpr AmountField kAmountFields[] = {
    KQ_AMOUNT(JNJZTS),   KQ_AMOUNT(JWGXTS),   KQ_AMOUNT(JWGRXJTS), KQ_AMOUNT(JWPXTS),   KQ_AMOUNT(QTTS),
    KQ_AMOUNT(JNGZTS),   KQ_AMOUNT(JWGZTS),   KQ_AMOUNT(JNSD),     KQ_AMOUNT(JWSD),     KQ_AMOUNT(SRE_CJ),
    KQ_AMOUNT(SRE),      KQ_AMOUNT(ZFBT),     KQ_AMOUNT(HSBT),     KQ_AMOUNT(XYF),      KQ_AMOUNT(BQF),
    KQ_AMOUNT(CCBT),     KQ_AMOUNT(TQF),      KQ_AMOUNT(YYPXF),    KQ_AMOUNT(ZNJYFBT),  KQ_AMOUNT(QTFY),
    KQ_AMOUNT(MSSD),     KQ_AMOUNT(SQKCXMHJ), KQ_AMOUNT(FYKCBZ),   KQ_AMOUNT(SJJZE),    KQ_AMOUNT(ZYKCJZE),
    KQ_AMOUNT(WDKJZE),   KQ_AMOUNT(YNSSDE),   KQ_AMOUNT(SL),       KQ_AMOUNT(SSKCS),    KQ_AMOUNT(YNSE),
    KQ_AMOUNT(YKJSE),    KQ_AMOUNT(YZJSE),    KQ_AMOUNT(YBTSE),    KQ_AMOUNT(GZFDSE),   KQ_AMOUNT(GZFDBL),
    KQ_AMOUNT(JNSDJNZF), KQ_AMOUNT(JNSDJWZF), KQ_AMOUNT(JWSDJNZF), KQ_AMOUNT(JWSDJWZF), KQ_AMOUNT(MSXMHJ),
};
#undef KQ_AMOUNT

// Appends values to a statement's arguments, each made in place.
template <class... Values>
void Append(std::vector<SqlArg>& args, Values&&... values) {
  (args.emplace_back(std::forward<Values>(values)), ...);
}

// The values both row statements write, BBLB to SDYF in the statements'
// order (the insert puts the key before them, the update its filter after):
// T(name) a text, A(name) an amount, I(name) an integer.
#define KQ_ROW_VALUES(T, A, I)                                                                                   \
  T(BBLB) A(JNJZTS) A(JWGXTS) A(JWGRXJTS) A(JWPXTS) A(QTTS) A(JNGZTS) A(JWGZTS) A(JNSD) A(JWSD) A(SRE_CJ) A(SRE) \
  A(ZFBT) A(HSBT) A(XYF) A(BQF) A(CCBT) A(TQF) A(YYPXF) A(ZNJYFBT) A(QTFY) A(MSSD) I(SKFDFS) A(SQKCXMHJ)        \
  A(FYKCBZ) A(SJJZE) T(JZBL) A(ZYKCJZE) A(WDKJZE) A(YNSSDE) A(SL) A(SSKCS) A(YNSE) A(YKJSE) A(YZJSE) A(YBTSE)   \
  I(JSGS) A(GZFDSE) A(GZFDBL) A(JNSDJNZF) A(JNSDJWZF) A(JWSDJNZF) A(JWSDJWZF) A(MSXMHJ) T(SDYF)

// Our own record behind a row, or null (a record of any other class, a
// subclass too, is read through its interface). A type check, not a cast
// search: the save asks it for every row.
TJWRYNDSBTaxDetailItem* OwnRow(IJWRYNDSBTaxDetailItem* row) {
  // The null test must come first, because typeid on a dereferenced null pointer throws. The
  // comparison is with the exact class, which is what makes the static_cast below valid.
  TBusinessObject* object = row->GetObject();
  if (!object || typeid(*object) != typeid(TJWRYNDSBTaxDetailItem)) return nullptr;
  return static_cast<TJWRYNDSBTaxDetailItem*>(object);
}

// Room for the values of a row statement: 40 amounts of a few digits, the
// key and a few short texts.
constexpr size_t kRowValueRoom = 512;

// Writes the row's values into a row statement: through the interface, or
// from our own record's fields and amounts, with no copy of each.
void PutRowValues(SqlBuilder& b, IJWRYNDSBTaxDetailItem& r) {
#define KQ_TEXT(name) b.Text(r.Get##name());
#define KQ_AMOUNT(name) b.Amount(r.Get##name());
#define KQ_INT(name) b.Int(r.Get##name());
  // The list expands to one builder call for each value, so its order alone decides which
  // placeholder a value fills.
  KQ_ROW_VALUES(KQ_TEXT, KQ_AMOUNT, KQ_INT)
#undef KQ_TEXT
#undef KQ_AMOUNT
#undef KQ_INT
}

void PutRowValues(SqlBuilder& b, const TJWRYNDSBTaxDetailItem& r) {
  // Taken once before the list is expanded, so the 40 amounts are read from one result.
  const DetailAmounts amounts = r.Amounts();
#define KQ_TEXT(name) b.Text(r.name.view());
#define KQ_AMOUNT(name) b.Amount(amounts.name);
#define KQ_INT(name) b.Int(r.name);
  KQ_ROW_VALUES(KQ_TEXT, KQ_AMOUNT, KQ_INT)
#undef KQ_TEXT
#undef KQ_AMOUNT
#undef KQ_INT
}

// The insert of a row: its key, then its values.
template <class Row>
std::string InsertRowText(const SqlTemplate& tmpl, Row& r, int32_t kjywrid, std::string_view hzid,
                          std::string_view mxsdyf, std::string_view sdxm) {
  // The calls follow the template's placeholders: the agent for the %d, then summary, month and
  // item for the three %q.
  SqlBuilder b(tmpl, kRowValueRoom);
  b.Int(kjywrid);
  b.Text(hzid);
  b.Text(mxsdyf);
  b.Text(sdxm);
  PutRowValues(b, r);
  return b.Finish();
}

// The update of a row: its values, then the row's key and filter.
template <class Row>
std::string UpdateRowText(const SqlTemplate& tmpl, Row& r, std::string_view mxsdyf, int32_t kjywrid,
                          std::string_view hzid, std::string_view filter) {
  // The values end with SDYF, and the template's next placeholder is MXSDYF, so that month goes in
  // before the key.
  SqlBuilder b(tmpl, kRowValueRoom);
  PutRowValues(b, r);
  b.Text(mxsdyf);
  b.Int(kjywrid);
  b.Text(hzid);
  // Fills the %s, so the text goes in as a condition and not as a quoted value.
  b.Text(filter);
  return b.Finish();
}

// The values both summary statements write, QSRQ to JNWFWDD3.
std::vector<SqlArg> SummaryValues(IJWRYNDSBTaxSummaryItem& s) {
  // Only the update takes this list. InsertSummarySQL writes the same values out itself, since
  // NSRID stands between ZZRQ and SFGG there, so a new column has to be added in both places.
  return {SqlDate(s.GetQSRQ()), SqlDate(s.GetZZRQ()), s.GetSFGG(),     s.GetZHNS(),     s.GetJNWFWDW1(),
          s.GetJNWFWZW1(),      s.GetJNWFWDD1(),      s.GetJNWFWDW2(), s.GetJNWFWZW2(), s.GetJNWFWDD2(),
          s.GetJNWFWDW3(),      s.GetJNWFWZW3(),      s.GetJNWFWDD3()};
}

// A statement a batch builds for every summary or row, from its template
// read once (a static of the caller).
std::string Formatted(const SqlTemplate& tmpl, const std::vector<SqlArg>& args) {
  return FormatSQL(tmpl, std::span<const SqlArg>(args));
}

// The row within its summary (DetailRowFilter).
std::string DetailRowFilter(IJWRYNDSBTaxDetailItem* row) {
  // A summary may hold a wage row for each month, so those need month and item: wages for two
  // months are two rows. Any other item is found by its code alone, which relies on a summary
  // having one row of it.
  if (row->GetSDXM() == SDXMDict()->WageCode())
    return FormatSQL("MXSDYF = %q AND SDXM = %q", {row->GetMXSDYF(), row->GetSDXM()});
  return FormatSQL("SDXM = %q", {row->GetSDXM()});
}

Status RequireRow(IJWRYNDSBTaxDetailItem* row) {
  return row ? Status::Ok() : Status::Error(kErrCaught, "明细数据为空。");
}

Status RequireSummary(IJWRYNDSBTaxSummaryItem* summary) {
  return summary ? Status::Ok() : Status::Error(kErrCaught, "汇总数据为空。");
}

std::string TaxpayerName(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  return taxpayer ? taxpayer->XM() : std::string();
}

// A summary without a taxpayer gives empty text, which then goes into the statements as the NSRID.
std::string TaxpayerId(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  return taxpayer ? taxpayer->NSRID() : std::string();
}

std::string MonthName(const std::string& month) { return BaseFuncs()->FormatMonthText(month, "yyyy年MM月"); }

// A declared summary is neither updated nor deleted.
Status RefuseDeclared(IJWRYNDSBTaxSummaryItem* summary) {
  // The flag is read from the record, not from the table, so the record must be up to date when an
  // update or delete is asked for.
  if (!summary->GetIsDeclared()) return Status::Ok();
  return Status::Error(kErrCaught, Format("纳税人【%s】%s【%s】已申报。", TaxpayerName(summary).c_str(),
                                          BBLBDict()->CodeToName(summary->GetBBLB()).c_str(),
                                          MonthName(summary->GetSDYF()).c_str()));
}

}  // namespace

void RoundToStored(IJWRYNDSBTaxDetailItem* row) {
  // The project's own record rounds all its amounts in one call; the loop below serves the other
  // classes.
  if (TJWRYNDSBTaxDetailItem* own = OwnRow(row)) return own->RoundAmountsToCents();
  for (const AmountField& f : kAmountFields) {
    const Currency value = (row->*f.get)();
    const Currency stored = RoundToCents(value);
    // The setter runs only for a value that changes: 10.004 is set to 10.00, while 10.50 is left
    // alone.
    if (stored != value) (row->*f.set)(stored);
  }
}

std::string InsertDetailSQL(IJWRYNDSBTaxDetailItem* row) {
  // The template is parsed on the first call and reused for every later row.
  static const SqlTemplate kTemplate(kInsertRow);
  if (const TJWRYNDSBTaxDetailItem* own = OwnRow(row))
    return InsertRowText(kTemplate, *own, own->KJYWRID, own->HZID.view(), own->MXSDYF.view(), own->SDXM.view());
  // Any text a getter returns by value lives until this full expression ends, so the views passed
  // on stay valid while the statement is built.
  return InsertRowText(kTemplate, *row, row->GetKJYWRID(), row->GetHZID(), row->GetMXSDYF(), row->GetSDXM());
}

Status InsertDetailRow(IJWRYNDSBTaxDetailItem* row) {
  KQ_RETURN_IF_ERROR(RequireRow(row));
  // Rounding comes before the text is built, so both hold the same values. The record stays
  // rounded even if the statement then fails.
  RoundToStored(row);
  return Execute(InsertDetailSQL(row));
}

std::string UpdateDetailSQL(IJWRYNDSBTaxDetailItem* row) {
  static const SqlTemplate kTemplate(kUpdateRow);
  // Kept in a local so that the view handed to UpdateRowText has text to point to.
  const std::string filter = DetailRowFilter(row);
  if (const TJWRYNDSBTaxDetailItem* own = OwnRow(row))
    return UpdateRowText(kTemplate, *own, own->MXSDYF.view(), own->KJYWRID, own->HZID.view(), filter);
  return UpdateRowText(kTemplate, *row, row->GetMXSDYF(), row->GetKJYWRID(), row->GetHZID(), filter);
}

Status UpdateDetailRow(IJWRYNDSBTaxDetailItem* row) {
  KQ_RETURN_IF_ERROR(RequireRow(row));
  RoundToStored(row);
  return Execute(UpdateDetailSQL(row));
}

Status DeleteDetailRow(IJWRYNDSBTaxDetailItem* row) {
  KQ_RETURN_IF_ERROR(RequireRow(row));
  // Unlike the update, this asks for month and item whatever the item is. The record must
  // therefore still carry the month its row was stored under.
  return Execute(FormatSQL("DELETE FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q AND MXSDYF = %q AND SDXM = %q",
                           {row->GetKJYWRID(), row->GetHZID(), row->GetMXSDYF(), row->GetSDXM()}));
}

// For a summary not yet stored: the query does not leave out the summary's own WYID, so one
// already in the table would be reported as its own duplicate.
Status CheckNewSettlement(IJWRYNDSBTaxSummaryItem* summary) {
  KQ_RETURN_IF_ERROR(RequireSummary(summary));
  const std::string bblb = summary->GetBBLB();
  static const SqlTemplate kTemplate(kDuplicateCheck);
  // The agent is the current one from the host, whereas the insert writes the KJYWRID of the
  // record.
  const std::string sql = FormatSQL(kTemplate, {Agent()->KJYWRID(), TaxpayerId(summary), bblb,
                                                SqlDate(summary->GetQSRQ()), SqlDate(summary->GetZZRQ())});
  std::string error;
  Ref<IDBQuery> existing = OpenQuery(sql, error);
  // A null query means the read failed and an empty one means no duplicate. Only the second may
  // pass; a failed check refuses the new summary.
  if (existing && existing->IsEmpty()) return Status::Ok();
  // The names a refusal gives, only for one.
  Ref<IBBLBCodeDict> categories = BBLBDict();
  // Every category other than the annual one is named by OtherName.
  const std::string category = bblb == categories->AnnualCode() ? categories->AnnualName() : categories->OtherName();
  const std::string name = TaxpayerName(summary);
  if (!existing) {
    LogExecuteError("CheckNewSettlement", sql, error);
    return Status::Error(kErrBusiness, Format("查询纳税人【%s】是否填写过%s数据出错。", name.c_str(), category.c_str()));
  }
  // If several summaries match, the message names the month of the first one returned.
  const std::string month = MonthName(existing->Fields()->FieldByIndex(0)->AsString());
  const std::string message = Format("纳税人【%s】已在【%s】填写过【%s】年度的【%s】数据。", name.c_str(), month.c_str(),
                                     summary->GetSBND().c_str(), category.c_str());
  LogFailure(message);
  return Status::Error(kErrBusiness, message);
}

std::string InsertSummarySQL(IJWRYNDSBTaxSummaryItem* summary) {
  IJWRYNDSBTaxSummaryItem& v = *summary;
  std::vector<SqlArg> args;
  // Room for the 18 values of kInsertSummary, so the list does not grow while it is filled.
  args.reserve(18);
  // The summary's values with NSRID after ZZRQ.
  Append(args, v.GetKJYWRID(), v.GetWYID(), v.GetBBLB(), v.GetSDYF(), SqlDate(v.GetQSRQ()), SqlDate(v.GetZZRQ()),
         TaxpayerId(summary), v.GetSFGG(), v.GetZHNS(), v.GetJNWFWDW1(), v.GetJNWFWZW1(), v.GetJNWFWDD1(),
         v.GetJNWFWDW2(), v.GetJNWFWZW2(), v.GetJNWFWDD2(), v.GetJNWFWDW3(), v.GetJNWFWZW3(), v.GetJNWFWDD3());
  static const SqlTemplate kTemplate(kInsertSummary);
  return Formatted(kTemplate, args);
}

Status InsertSummaryRow(IJWRYNDSBTaxSummaryItem* summary) {
  KQ_RETURN_IF_ERROR(RequireSummary(summary));
  const std::string sql = InsertSummarySQL(summary);
  std::string error;
  // Runs ExecuteSQL directly, because the error text is needed to tell a broken unique key from
  // other failures.
  if (ExecuteSQL(sql, error)) return Status::Ok();
  if (error.find(kUniqueFailed) == std::string::npos) return StatementStatus(sql, error);
  // The message for the clerk leaves out the statement and the database's text, so they are logged
  // here.
  LogExecuteError("InsertSummaryRow", sql, error);
  return Status::Error(kErrBusiness, Format("保存纳税人【%s】数据出错。", TaxpayerName(summary).c_str()));
}

Status UpdateSummaryRow(IJWRYNDSBTaxSummaryItem* summary) {
  KQ_RETURN_IF_ERROR(RequireSummary(summary));
  // Comes before any value is gathered, so a declared summary is refused without touching the
  // database.
  KQ_RETURN_IF_ERROR(RefuseDeclared(summary));
  std::vector<SqlArg> args = SummaryValues(*summary);
  // The five filter values in the order of the WHERE clause: agent, WYID, category, month,
  // taxpayer. They have to follow the 13 values of SummaryValues.
  for (SqlArg v : {SqlArg(summary->GetKJYWRID()), SqlArg(summary->GetWYID()), SqlArg(summary->GetBBLB()),
                   SqlArg(summary->GetSDYF()), SqlArg(TaxpayerId(summary))})
    args.push_back(std::move(v));
  static const SqlTemplate kTemplate(kUpdateSummary);
  return Execute(Formatted(kTemplate, args));
}

Status DeleteSummary(IJWRYNDSBTaxSummaryItem* summary) {
  KQ_RETURN_IF_ERROR(RequireSummary(summary));
  KQ_RETURN_IF_ERROR(RefuseDeclared(summary));
  // The summary goes first; if this statement fails, the function returns and its detail rows are
  // left alone.
  KQ_RETURN_IF_ERROR(Execute(FormatSQL("DELETE FROM JWRYNDSBHZB WHERE KJYWRID = %d AND WYID = %q",
                                       {summary->GetKJYWRID(), summary->GetWYID()})));
  // A detail row refers to its summary by HZID, which holds the summary's WYID. The filter has no
  // month or item, so all rows of the summary go.
  return Execute(FormatSQL("DELETE FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q",
                           {summary->GetKJYWRID(), summary->GetWYID()}));
}

}  // namespace kq
