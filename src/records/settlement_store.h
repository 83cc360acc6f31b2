// The settlement tables' statements: a summary (JWRYNDSBHZB) with its
// duplicate check, insert, update and delete, and a detail row (JWRYNDSBMXB)
// with insert, update and delete; the reads a declaration makes of a month
// (settlement_month.cpp); the amendment's backup copies of a month
// (settlement_backup.cpp). The save, the generation, the loaders and the
// declaration manager reach the tables through these; each answers a Status
// (1000002 with the statement and the database's text for a failed
// statement, 1 with the clerk's message for a rule).
//
// Stored precision: every amount and day count of a row is written with two
// decimals (the "%f" of FormatSQL). A row is rounded to that before it is
// written (RoundToStored), so the record holds exactly what the table holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kq/base/status.h"
#include "kq/host/database.h"
#include "kq/records.h"

namespace kq {

// Each amount and day count of the row rounded as its column stores it.
void RoundToStored(IJWRYNDSBTaxDetailItem* row);

// The row's statements; insert and update round the row first.
Status InsertDetailRow(IJWRYNDSBTaxDetailItem* row);
Status UpdateDetailRow(IJWRYNDSBTaxDetailItem* row);
Status DeleteDetailRow(IJWRYNDSBTaxDetailItem* row);

// One summary per taxpayer, category and period: a rule failure naming the
// month of the summary already stored.
Status CheckNewSettlement(IJWRYNDSBTaxSummaryItem* summary);
// The summary's own row (its detail rows are the caller's batch).
Status InsertSummaryRow(IJWRYNDSBTaxSummaryItem* summary);
// The summary's own row; refused for a declared summary.
Status UpdateSummaryRow(IJWRYNDSBTaxSummaryItem* summary);
// The summary and its rows; refused for a declared summary.
Status DeleteSummary(IJWRYNDSBTaxSummaryItem* summary);

// The insert statements as the save runs them (also for the benchmark's
// floor, which runs the same statements), and a row's update.
std::string InsertSummarySQL(IJWRYNDSBTaxSummaryItem* summary);
std::string InsertDetailSQL(IJWRYNDSBTaxDetailItem* row);
std::string UpdateDetailSQL(IJWRYNDSBTaxDetailItem* row);

// ---- A month's settlement as a declaration reads it ----

// What a declaration covers: the agent's summaries of the month (their
// SDYF) with the rows of the category (the rows' BBLB).
struct SettlementMonth {
  int32_t kjywrid = 0;
  std::string sdyf, bblb;
};

// The declaration's totals: its summaries (distinct HZID), taxpayers,
// income and tax (each row's YBTSE); all 0 for a month without rows.
struct MonthTotals {
  int32_t summaries = 0, taxpayers = 0;
  Currency income, tax;
};
[[nodiscard]] Status ReadMonthTotals(const SettlementMonth& month, MonthTotals* totals);

// The rows grouped by income item and rate (item order), as the collection
// certificate counts them.
struct RateGroup {
  std::string SDXM;
  Currency SL;
  int32_t rows = 0;
  Currency SRE, YNSE, JMSE, YNSSDE, SJYNSE, MSXMHJ;
};
[[nodiscard]] Status ReadRateGroups(const SettlementMonth& month, std::vector<RateGroup>* groups);

// The withholding report's totals in one row: "count1" (the rows) and the
// sums "SREHJ", "MSSDHJ", "YLBXHJ", "YLOBXHJ", "SYBXHJ", "ZFGJJHJ",
// "CCYZHJ", "YXKCSFHJ", "QTHJ", "SQKCXMHJHJ", "FYKCBZHJ", "ZYKCJZEHJ",
// "YNSSDEHJ", "YNSEHJ", "JMSEHJ", "YKJSEHJ", "YSBSEHJ", "SJYNSEHJ", each
// as the database gives its text.
[[nodiscard]] Status ReadReportTotals(const SettlementMonth& month, Ref<IDBQuery>* totals);

// The columns of the withholding report's rows (each row with its
// summary's taxpayer), in their order.
struct ReportColumn {
  enum Index : int32_t {
    XM, ZZLX, ZZHM, SDXM, QSRQ, ZZRQ, SRE, MSSD, YLBX, YLOBX, SYBX, ZFGJJ, CCYZ, YXKCSF, QT, SQKCXMHJ, FYKCBZ,
    ZYKCJZE, YNSSDE, SL, SSKCS, YNSE, JMSE, YSBSE, SJYNSE, NSRSBH, NSRID, GJ, BZ
  };
};

// The columns of the settlement details: the summary's, its taxpayer's,
// then the row's, in their order. Summaries come in the order of their
// WYID, each with its rows by item and month.
struct DetailColumn {
  enum Index : int32_t {
    WYID, QSRQ, ZZRQ, SFGG, ZHNS, JNWFWDW1, JNWFWZW1, JNWFWDD1, JNWFWDW2, JNWFWZW2, JNWFWDD2, JNWFWDW3, JNWFWZW3,
    JNWFWDD3, ZZLX, ZZHM, XM, GJ, NSRID, KJYWRID, SDYF, MXSDYF, SDXM, BBLB, JNJZTS, JWGXTS, JWGRXJTS, JWPXTS, QTTS,
    JNGZTS, JWGZTS, ZFBT, HSBT, XYF, BQF, CCBT, TQF, YYPXF, ZNJYFBT, QTFY, JNSDJNZF, JNSDJWZF, JWSDJNZF, JWSDJWZF,
    JNSD, JWSD, SRE_CJ, SRE, MSSD, SKFDFS, GZFDSE, GZFDBL, SQKCXMHJ, FYKCBZ, SJJZE, JZBL, ZYKCJZE, WDKJZE, YNSSDE,
    SL, SSKCS, MSXMHJ, YNSE, YKJSE, YZJSE, YBTSE, JSGS
  };
};

// One of a month's streamed reads, a row at a time: forward when the host
// offers IDBForwardQuery beside its query (only the current row is held
// however large the month), else the host's query holds every row. Cells
// are read by the read's column (ReportColumn, DetailColumn), directly when
// the host offers IDBRowCells.
class SettlementRows {
 public:
  static SettlementRows ReportRows(const SettlementMonth& month);
  static SettlementRows DetailRows(const SettlementMonth& month);

  [[nodiscard]] Status Open();
  bool Eof() { return query_->Eof(); }
  void Next();
  std::string Text(int32_t column) { return cells_ ? cells_->CellText(column) : Field(column)->AsString(); }
  Currency Amount(int32_t column) { return cells_ ? cells_->CellCurrency(column) : Field(column)->AsCurrency(); }
  int32_t Integer(int32_t column) { return cells_ ? cells_->CellInteger(column) : Field(column)->AsInteger(); }
  // After the last row: a read that failed midway (the rows read are then
  // not all the month has).
  [[nodiscard]] Status ReadThrough();
  // Ends the read (the host's statement is finished).
  void Close();

 private:
  explicit SettlementRows(std::string sql) : sql_(std::move(sql)) {}
  Ref<IDBField> Field(int32_t column);

  std::string sql_;
  Ref<IDBQuery> query_;
  Ref<IDBForwardQuery> forward_;
  Ref<IDBRowCells> cells_;
  Ref<IDBFields> fields_;
};

// ---- The amendment's backup copies ----

// The two settlement tables, in the order an amendment copies them.
enum class SettlementTable { Summaries, Rows };
inline constexpr SettlementTable kSettlementTables[] = {SettlementTable::Summaries, SettlementTable::Rows};
// "JWRYNDSBHZB", "JWRYNDSBMXB"; the backup table is the name with "BG".
std::string TableName(SettlementTable table);
std::string BackupTableName(SettlementTable table);

// The month's rows of the table, with every column the table has, become
// backup set n (XZCS n); an older set of that number is discarded first.
[[nodiscard]] Status BackUpMonth(SettlementTable table, const SettlementMonth& month, int32_t n);
// Backup set n replaces the month's rows of the table and is removed.
[[nodiscard]] Status RestoreMonth(SettlementTable table, const SettlementMonth& month, int32_t n);

}  // namespace kq
