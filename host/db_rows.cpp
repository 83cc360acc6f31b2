/*
 * Turns failures of the database calls into exceptions that carry the statement, and turns values
 * into SQL or stored text. A short result is opened with OpenQuery; a long one goes through
 * OpenForwardQuery, is stepped to its end by the caller and then handed to ReadThrough, since a
 * read that broke off would otherwise look like a finished one.
 */
#include "host/db_rows.h"

#include "host/sqlite_query.h"
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/base/prop_value.h"
#include "kq/errors.h"

namespace kq::host {

Ref<IDBQuery> OpenQuery(IDBMechanism& db, const std::string& sql) {
  Ref<IDBQuery> q = db.NewQuery();
  if (!q) throw DatabaseError("主机数据库未能创建查询。");
  if (!q->OpenSQL(sql)) throw DatabaseError(sql + "：" + q->LastErrorText());
  return q;
}

Ref<IDBQuery> OpenQuery(IDBMechanism& db, const std::string& sql, const std::vector<DBValue>& args) {
  Ref<IDBQuery> q = db.NewQuery();
  // OpenWith is called on the SQLite class, so a null query and one of another class are both
  // refused here.
  auto* own = dynamic_cast<SqliteQuery*>(q.get());
  if (!own) throw DatabaseError("主机数据库未能创建查询。");
  if (!own->OpenWith(sql, args)) throw DatabaseError(sql + "：" + q->LastErrorText());
  return q;
}

void ExecuteSQL(IDBMechanism& db, const std::string& sql) {
  Ref<IDBCommand> c = db.NewCommand(false);
  if (!c) throw DatabaseError("主机数据库未能创建命令。");
  if (!c->ExecuteSQL(sql)) throw DatabaseError(sql + "：" + c->LastErrorText());
}

Ref<IDBQuery> OpenForwardQuery(IDBMechanism& db, const std::string& sql, const std::vector<DBValue>& args) {
  Ref<IDBQuery> q = db.NewQuery();
  // A second interface to the same object: q remains the query that is returned and the source of
  // the error text.
  Ref<IDBForwardQuery> forward = QueryRef<IDBForwardQuery>(q.get());
  if (!forward) return OpenQuery(db, sql, args);  // a query that can only hold every row
  const std::string text = WithValues(sql, args);
  if (!forward->OpenForward(text)) throw DatabaseError(text + "：" + q->LastErrorText());
  return q;
}

void ReadThrough(IDBQuery& query, const std::string& sql) {
  Ref<IDBForwardQuery> forward = QueryRef<IDBForwardQuery>(&query);
  // A query without the forward interface passes unchecked: OpenQuery has already raised if it
  // failed.
  if (forward && forward->ReadFailed()) throw DatabaseError(sql + "：" + query.LastErrorText());
}

int32_t CountOf(IDBMechanism& db, const std::string& sql, const std::vector<DBValue>& args) {
  Ref<IDBQuery> q = OpenQuery(db, sql, args);
  // A result without rows counts as 0.
  return q->Eof() ? 0 : q->Fields()->FieldByIndex(0)->AsInteger();
}

// Copies the statement byte by byte, using up one value per "?"; too few or too many values raise.
// "a = ? AND b = '?'" with the value 5 becomes "a = 5 AND b = '?'".
std::string WithValues(const std::string& sql, const std::vector<DBValue>& args) {
  std::string out;
  size_t next = 0;
  char quote = 0;  // inside a quoted literal or name
  for (char c : sql) {
    if (quote) {
      // A doubled quote closes the literal and at once reopens it, so 'it''s ?' keeps its question
      // mark.
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?') {
      if (next >= args.size()) throw DatabaseError(sql + "：参数个数不足。");
      const DBValue& v = args[next++];
      // Seventeen significant digits let a double be read back as the same value; whatever is none
      // of the three types becomes NULL.
      if (auto* n = std::get_if<int64_t>(&v)) out += std::to_string(*n);
      else if (auto* d = std::get_if<double>(&v)) out += Format("%.17g", *d);
      else if (auto* t = std::get_if<std::string>(&v)) out += FormatSQL("%q", {*t});
      else out += "NULL";
      continue;
    }
    out += c;
  }
  if (next != args.size()) throw DatabaseError(sql + "：参数个数过多。");
  return out;
}

RowReader::RowReader(IDBQuery& query, const PropList& props) : columns_(query, props) {}

void RowReader::Fill(TBusinessObject& obj) { columns_.WriteRow(obj, true); }

std::string StoredText(const TBusinessObject& obj, int32_t i) {
  const PropValue v = obj.GetPropValue(i);
  switch (obj.Props()[i].kind) {
    case PropKind::Date: {
      const double d = std::get<double>(v);
      return d <= 0 ? std::string() : FormatDateTime("yyyy-mm-dd", d);  // none, or cleared
    }
    case PropKind::DateTime:
      return FormatDateTime("yyyy-mm-dd hh:nn:ss", std::get<double>(v));
    default:
      return PropValueText(v);  // integers and flags in decimal, amounts with four decimals
  }
}

}  // namespace kq::host
