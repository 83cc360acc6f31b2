// The amendment's backup copies of a month's settlement: each table's rows
// of the month and category copied, with every column the table has, into
// its backup table under a set number (XZCS), and back.
#include <string>
#include <vector>

#include "kq/base/format_sql.h"
#include "kq/base/text.h"
#include "src/frame/sql_exec.h"
#include "src/records/settlement_store.h"

namespace kq {

namespace {

// The column names of table in their order, read from the table itself.
Status ColumnsOf(const std::string& table, std::vector<std::string>* columns) {
  columns->clear();
  // The condition is false for every row, so the query returns none but still carries the table's
  // field definitions.
  const std::string sql = FormatSQL("SELECT * FROM %s WHERE 1 = 0", {table});
  std::string error;
  Ref<IDBQuery> query = OpenQuery(sql, error);
  if (!query) return StatementStatus(sql, error);
  Ref<IDBFieldDefs> defs = query->FieldDefs();
  for (int32_t i = 0; i < defs->Count(); ++i) columns->push_back(defs->Item(i)->Name());
  return Status::Ok();
}

// A separator goes before each name but the first: the names A and B give "A, B", and an empty
// list gives empty text.
std::string Joined(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
  return list;
}

}  // namespace

std::string TableName(SettlementTable table) {
  return table == SettlementTable::Summaries ? "JWRYNDSBHZB" : "JWRYNDSBMXB";
}

std::string BackupTableName(SettlementTable table) { return TableName(table) + "BG"; }

Status BackUpMonth(SettlementTable table, const SettlementMonth& month, int32_t n) {
  const std::string live = TableName(table), backup = BackupTableName(table);
  // Without this delete, a second backup under the same n would meet the rows of the first one.
  KQ_RETURN_IF_ERROR(Execute(FormatSQL("DELETE FROM %s WHERE KJYWRID=%d AND SDYF=%q AND XZCS=%d AND BBLB=%q",
                                       {backup, month.kjywrid, month.sdyf, n, month.bblb})));
  std::vector<std::string> columns;
  KQ_RETURN_IF_ERROR(ColumnsOf(live, &columns));
  const std::string list = Joined(columns);
  // XZCS is named last and n is selected last, so the set number lands in its own column. The
  // names come from the live table, so the backup table must have each of them, though it may hold
  // them in another order.
  return Execute(FormatSQL("INSERT INTO %s(%s) SELECT %s, %d FROM %s WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q ",
                           {backup, list + ", XZCS", list, n, live, month.kjywrid, month.sdyf, month.bblb}));
}

Status RestoreMonth(SettlementTable table, const SettlementMonth& month, int32_t n) {
  const std::string live = TableName(table), backup = BackupTableName(table);
  // The live rows go before the set is read, so n must be a set that was stored: with no rows
  // under n, the month ends up empty.
  KQ_RETURN_IF_ERROR(Execute(FormatSQL("DELETE FROM %s WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q",
                                       {live, month.kjywrid, month.sdyf, month.bblb})));
  std::vector<std::string> all, columns;
  KQ_RETURN_IF_ERROR(ColumnsOf(backup, &all));
  // XZCS exists only to tell the sets apart and has no place in the live table, so it is left out
  // of both column lists.
  for (const std::string& c : all)
    if (!SameText(c, "XZCS")) columns.push_back(c);
  const std::string list = Joined(columns);
  KQ_RETURN_IF_ERROR(
      Execute(FormatSQL("INSERT INTO %s(%s) SELECT %s FROM %s WHERE KJYWRID=%d AND SDYF=%q AND XZCS=%d AND BBLB=%q",
                        {live, list, list, backup, month.kjywrid, month.sdyf, n, month.bblb})));
  // Reached only when the copy succeeded, so a failed insert leaves set n in the backup table.
  return Execute(FormatSQL("DELETE FROM %s WHERE KJYWRID=%d AND SDYF=%q AND XZCS=%d AND BBLB=%q",
                           {backup, month.kjywrid, month.sdyf, n, month.bblb}));
}

}  // namespace kq
