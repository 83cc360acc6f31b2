#include "host/sqlite_query.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>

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
  if (out && iid == IDBRowView::IID) {
    *out = static_cast<IDBRowView*>(this);
    AddRef();
    return kOk;
  }
  return RefCounted::QueryInterface(iid, out);
}

Ref<IDBFieldDefs> SqliteQuery::FieldDefs() { return MakeRef<SqliteFieldDefs>(rows_); }

Ref<IDBFields> SqliteQuery::Fields() {
  Rows();
  return MakeRef<SqliteFields>(rows_, row_);
}

// Every statement of the text runs; the rows of the last one with columns
// are the query's.
bool SqliteQuery::Start() {
  EndForward();
  readFailed_ = false;
  rows_ = NoRows();
  row_ = 0;
  forwardRow_ = buffered_ = viewMade_ = false;
  stepped_ = 0;
  error_.clear();
  if (!db_->FailsNow()) return true;
  error_ = SqliteDB::kInjectedFailureText;
  return false;
}

bool SqliteQuery::Open() { return Noted(RunText()); }

bool SqliteQuery::RunText() {
  if (!Start()) return false;
  const auto use = db_->Use();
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
  const auto use = db_->Use();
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
  viewMade_ = false;
  if (ahead_) NextAhead();
  else if (forward_) StepForward();
  else if (row_ < rows_->Count()) ++row_;
}

bool SqliteQuery::OpenForward(const std::string& sql) {
  SetSQL(sql);
  if (!Start()) return Noted(false);
  const auto use = db_->Use();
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
  viewMade_ = false;
  // Not inside a transaction: a failed step that ends it must be met at its
  // row, before the query's user writes more in what it takes for one.
  if (stepped_ == kReadAheadAfter && db_->ReadsAhead() && !db_->InTransaction()) {
    // The statement is on the row read last: the thread steps on from it.
    try {
      ahead_ = std::make_unique<ReadAhead>(*db_, forward_, rows_->names);
    } catch (const std::system_error&) {
      // No thread to be had: the rows are stepped here, as without.
    }
    if (ahead_) {
      forwardRow_ = false;
      row_ = rows_->Count();  // past the row read last: NextAhead takes the first batch
      return NextAhead();
    }
  }
  const auto use = db_->Use();
  const int rc = sqlite3_step(forward_);
  ++stepped_;
  if (rc == SQLITE_ROW) {
    // The buffer is reused unless fields taken from the last row hold it;
    // the row goes into it only when asked for (Rows).
    std::shared_ptr<QueryRows> rows = rows_.use_count() == 1 && rows_ != NoRows()
                                          ? std::const_pointer_cast<QueryRows>(rows_)
                                          : std::make_shared<QueryRows>(forward_);
    rows->ClearRows();
    rows_ = std::move(rows);
    forwardRow_ = true;
    buffered_ = false;
    return;
  }
  forwardRow_ = false;
  rows_ = std::make_shared<QueryRows>(forward_);  // the columns, no row: the end
  EndOfRows(rc != SQLITE_DONE, rc != SQLITE_DONE ? sqlite3_errmsg(db_->Handle()) : "");
}

void SqliteQuery::NextAhead() {
  if (++row_ < rows_->Count()) return;
  if (std::shared_ptr<const QueryRows> batch = ahead_->Take(std::move(rows_))) {
    rows_ = std::move(batch);
    row_ = 0;
    return;
  }
  auto end = std::make_shared<QueryRows>();  // the columns, no row: the end
  end->names = ahead_->Names();
  rows_ = std::move(end);
  row_ = 0;
  EndOfRows(ahead_->Failed(), ahead_->ErrorText());
}

void SqliteQuery::EndOfRows(bool failed, std::string text) {
  if (failed) {
    error_ = std::move(text);
    readFailed_ = true;
    (void)Noted(false);
    db_->InTransaction();  // brings the depth in step when SQLite ended the transaction
  }
  EndForward();
}

const QueryRows& SqliteQuery::Rows() {
  if (forwardRow_ && !buffered_) {
    const auto use = db_->Use();
    std::const_pointer_cast<QueryRows>(rows_)->Append(forward_);
    buffered_ = true;
  }
  return *rows_;
}

namespace {

// The amount of a REAL as CellCurrency gives it; false where that raises.
bool RealAmount(double real, Currency& amount) {
  try {
    amount = RealCurrency(real);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The amount of an INTEGER as CellCurrency gives it; false beyond its range.
bool IntegerAmount(int64_t integer, Currency& amount) {
  if (integer > std::numeric_limits<int64_t>::max() / 10000 || integer < std::numeric_limits<int64_t>::min() / 10000)
    return false;
  amount = Currency::FromRaw(integer * 10000);
  return true;
}

// A cell of the view. Most cells of a return row are amounts of 0 (0.0 and
// -0.0 are the amount 0, as RealCurrency gives them).
inline void FillCell(DBViewCell& out, CellType type, int64_t integer, double real, const char* bytes, size_t size) {
  out.kind = static_cast<int32_t>(type);
  out.integer = integer;
  out.text = bytes;
  out.size = size;
  out.amount = Currency{};
  if (type == CellType::Real) out.hasAmount = real == 0 || RealAmount(real, out.amount);
  else out.hasAmount = type == CellType::Integer && IntegerAmount(integer, out.amount);
}

// The statement's value in place: it stays until the statement steps again.
inline void FillCell(DBViewCell& out, sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return FillCell(out, CellType::Integer, sqlite3_value_int64(value), 0, nullptr, 0);
    case SQLITE_FLOAT:
      return FillCell(out, CellType::Real, 0, sqlite3_value_double(value), nullptr, 0);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return FillCell(out, CellType::Text, 0, 0, text, static_cast<size_t>(sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
      return FillCell(out, CellType::Blob, 0, 0, blob, static_cast<size_t>(sqlite3_value_bytes(value)));
    }
    default:
      return FillCell(out, CellType::Null, 0, 0, nullptr, 0);
  }
}

}  // namespace

const DBViewCell* SqliteQuery::CurrentRow() {
  if (row_ >= RowCount()) return nullptr;
  if (viewMade_) return view_.data();
  const size_t columns = rows_->Columns();
  view_.resize(columns);
  DBViewCell* out = view_.data();
  if (forwardRow_) {
    const auto use = db_->Use();
    for (size_t c = 0; c < columns; ++c) FillCell(out[c], sqlite3_column_value(forward_, static_cast<int>(c)));
  } else {
    for (size_t c = 0; c < columns; ++c) {
      const QueryRows::RawCell raw = rows_->RawAt(row_, c);
      FillCell(out[c], raw.type, raw.integer, raw.real, raw.bytes, raw.size);
    }
  }
  viewMade_ = true;
  return out;
}

void SqliteQuery::EndForward() {
  ahead_.reset();  // its thread stopped: nothing steps forward_ any more
  if (!forward_) return;
  const auto use = db_->Use();
  sqlite3_finalize(forward_);
  forward_ = nullptr;
}

QueryCell SqliteQuery::Cell(int32_t index) {
  return InRange(index) ? Rows().CellAt(row_, static_cast<size_t>(index)) : QueryCell{};
}

int32_t SqliteQuery::CellKind(int32_t index) {
  return InRange(index) ? static_cast<int32_t>(Rows().TypeAt(row_, static_cast<size_t>(index))) : kNull;
}

Currency SqliteQuery::CellCurrency(int32_t index) {
  // Most amounts are REALs: read in place.
  double real;
  if (InRange(index) && Rows().RealAt(row_, static_cast<size_t>(index), real)) return RealCurrency(real);
  return host::CellCurrency(Cell(index));
}

int32_t SqliteQuery::CellInteger(int32_t index) { return host::CellInteger(Cell(index)); }

std::string SqliteQuery::CellText(int32_t index) { return host::CellText(Cell(index)); }

}  // namespace kq::host
