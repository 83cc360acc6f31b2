#include "host/sqlite_query.h"

#include <sqlite3.h>

#include "host/sqlite_field.h"

namespace kq::host {
namespace {

const std::shared_ptr<const QueryRows>& NoRows() {
  static const std::shared_ptr<const QueryRows> none = std::make_shared<QueryRows>();
  return none;
}

// Steps stmt to its end; its rows go to *rows when it has columns. False
// with SQLite's text when a step fails.
bool StepAll(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<QueryRows>& rows, std::string& error) {
  if (sqlite3_column_count(stmt) > 0) rows = std::make_shared<QueryRows>(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    if (rows) rows->Append(stmt);
  if (rc == SQLITE_DONE) return true;
  error = sqlite3_errmsg(db);
  return false;
}

}  // namespace

SqliteQuery::SqliteQuery(Ref<SqliteDB> db) : db_(std::move(db)), rows_(NoRows()) {}

SqliteQuery::~SqliteQuery() { EndForward(); }

HResult SqliteQuery::QueryInterface(const Guid& iid, void** out) {
  if (out && iid == IDBRowCells::IID) {
    *out = static_cast<IDBRowCells*>(this);
    AddRef();
    return kOk;
  }
  if (out && iid == IDBForwardQuery::IID) {
    *out = static_cast<IDBForwardQuery*>(this);
    AddRef();
    return kOk;
  }
  return RefCounted::QueryInterface(iid, out);
}

Ref<IDBFieldDefs> SqliteQuery::FieldDefs() { return MakeRef<SqliteFieldDefs>(rows_); }

Ref<IDBFields> SqliteQuery::Fields() { return MakeRef<SqliteFields>(rows_, row_); }

// Every statement of the text runs; the rows of the last one with columns
// are the query's.
bool SqliteQuery::Start() {
  EndForward();
  readFailed_ = false;
  rows_ = NoRows();
  row_ = 0;
  error_.clear();
  if (!db_->FailsNow()) return true;
  error_ = SqliteDB::kInjectedFailureText;
  return false;
}

bool SqliteQuery::Open() { return Noted(RunText()); }

bool SqliteQuery::RunText() {
  if (!Start()) return false;
  sqlite3* db = db_->Handle();
  if (sqlite3_stmt* shaped = db_->Shaped(sql_)) {
    std::shared_ptr<QueryRows> rows;
    const bool ok = StepAll(db, shaped, rows, error_);
    ShapedStatements::Done(shaped);
    if (!ok) {
      db_->InTransaction();  // brings the depth in step when SQLite ended the transaction
      return false;
    }
    if (rows) rows_ = std::move(rows);
    return true;
  }
  const char* rest = sql_.c_str();
  const char* end = rest + sql_.size();
  std::shared_ptr<QueryRows> last;
  bool ranAny = false;
  while (rest < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, rest, static_cast<int>(end - rest), &stmt, &tail) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db);
      return false;
    }
    rest = tail;
    if (!stmt) continue;  // only white space or a comment was left
    ranAny = true;
    std::shared_ptr<QueryRows> rows;
    const bool ok = StepAll(db, stmt, rows, error_);
    sqlite3_finalize(stmt);
    if (!ok) {
      db_->InTransaction();  // brings the depth in step when SQLite ended the transaction
      return false;
    }
    if (rows) last = std::move(rows);
  }
  if (!ranAny) {
    error_ = "no SQL statement to run";
    return false;
  }
  if (last) rows_ = std::move(last);
  return true;
}

bool SqliteQuery::OpenSQL(const std::string& sql) {
  SetSQL(sql);
  return Open();
}

bool SqliteQuery::OpenWith(const std::string& sql, const std::vector<DBValue>& args) {
  SetSQL(sql);
  return Noted(RunBound(args));
}

bool SqliteQuery::Noted(bool ok) {
  if (!ok) db_->NoteError(error_);
  return ok;
}

bool SqliteQuery::RunBound(const std::vector<DBValue>& args) {
  const std::string& sql = sql_;
  if (!Start()) return false;
  sqlite3_stmt* stmt = db_->Statements().Bound(sql, args, error_);
  if (!stmt) return false;
  std::shared_ptr<QueryRows> rows;
  const bool ok = StepAll(db_->Handle(), stmt, rows, error_);
  sqlite3_reset(stmt);  // no read is left open
  if (!ok) {
    db_->InTransaction();
    return false;
  }
  if (rows) rows_ = std::move(rows);
  return true;
}

void SqliteQuery::Next() {
  if (forward_) StepForward();
  else if (row_ < rows_->Count()) ++row_;
}

bool SqliteQuery::OpenForward(const std::string& sql) {
  SetSQL(sql);
  if (!Start()) return Noted(false);
  sqlite3* db = db_->Handle();
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql_.c_str(), static_cast<int>(sql_.size()), &forward_, &tail) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db);
    forward_ = nullptr;
    return Noted(false);
  }
  if (!forward_ || sqlite3_column_count(forward_) == 0) {
    EndForward();
    error_ = "no query to read forward";
    return Noted(false);
  }
  StepForward();
  if (readFailed_) return false;  // the first step failed: the statement did not start
  return true;
}

void SqliteQuery::StepForward() {
  row_ = 0;
  const int rc = sqlite3_step(forward_);
  if (rc == SQLITE_ROW) {
    // The buffer is reused unless fields taken from the last row hold it.
    std::shared_ptr<QueryRows> rows = rows_.use_count() == 1 && rows_ != NoRows()
                                          ? std::const_pointer_cast<QueryRows>(rows_)
                                          : std::make_shared<QueryRows>(forward_);
    rows->ClearRows();
    rows->Append(forward_);
    rows_ = std::move(rows);
    return;
  }
  rows_ = std::make_shared<QueryRows>(forward_);  // the columns, no row: the end
  if (rc != SQLITE_DONE) {
    error_ = sqlite3_errmsg(db_->Handle());
    readFailed_ = true;
    (void)Noted(false);
    db_->InTransaction();  // brings the depth in step when SQLite ended the transaction
  }
  EndForward();
}

void SqliteQuery::EndForward() {
  if (!forward_) return;
  sqlite3_finalize(forward_);
  forward_ = nullptr;
}

QueryCell SqliteQuery::Cell(int32_t index) const {
  return InRange(index) ? rows_->CellAt(row_, static_cast<size_t>(index)) : QueryCell{};
}

int32_t SqliteQuery::CellKind(int32_t index) {
  return InRange(index) ? static_cast<int32_t>(rows_->TypeAt(row_, static_cast<size_t>(index))) : kNull;
}

Currency SqliteQuery::CellCurrency(int32_t index) {
  // Most amounts are REALs: read in place.
  double real;
  if (InRange(index) && rows_->RealAt(row_, static_cast<size_t>(index), real)) return RealCurrency(real);
  return host::CellCurrency(Cell(index));
}

int32_t SqliteQuery::CellInteger(int32_t index) { return host::CellInteger(Cell(index)); }

std::string SqliteQuery::CellText(int32_t index) { return host::CellText(Cell(index)); }

}  // namespace kq::host
