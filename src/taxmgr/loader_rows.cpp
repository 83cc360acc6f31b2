/*
 * Opens one statement and reports progress over its rows: Open chooses forward or whole reading
 * and sets the count, from which StartSteps makes the texts that Step shows. Open must therefore
 * run before StartSteps, and ReadThrough after the last row, since a forward read can still fail
 * once Open has succeeded.
 */
#include "src/taxmgr/loader_rows.h"

#include "kq/base/format_sql.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"

namespace kq {

namespace {
constexpr const char* kLoadingRowText = "正在加载数据[%d/%d]";
}  // namespace

LoaderRows::LoaderRows(std::string sql, IProgressView* shown) : sql_(std::move(sql)), shown_(shown) {}

// Returns false so that a caller can record the failure and return it in one statement.
bool LoaderRows::Failed(const std::string& sql, const std::string& error) {
  failedSql_ = sql;
  error_ = error;
  return false;
}

bool LoaderRows::Open() {
  Ref<IDBMechanism> db = DB();
  query_ = db->NewQuery();
  forward_ = QueryRef<IDBForwardQuery>(query_);
  if (!forward_) {
    if (!query_->OpenSQL(sql_)) return Failed(sql_, query_->LastErrorText());
    count_ = shown_ ? query_->RecordCount() : 0;
    return true;
  }
  if (shown_) {
    // Read forward, the query cannot tell its size: the count comes first.
    const std::string countSql = FormatSQL("SELECT COUNT(*) FROM (%s)", {sql_});
    Ref<IDBQuery> count = db->NewQuery();
    if (!count->OpenSQL(countSql)) return Failed(countSql, count->LastErrorText());
    count_ = count->Eof() ? 0 : count->Fields()->FieldByIndex(0)->AsInteger();
  }
  if (!forward_->OpenForward(sql_)) return Failed(sql_, query_->LastErrorText());
  return true;
}

void LoaderRows::StartSteps() {
  if (!shown_) return;
  texts_.emplace(kLoadingRowText, count_);
  // Qualified because the bare name would find this member, which takes no arguments.
  kq::StartSteps(shown_, count_);
}

void LoaderRows::Step(int32_t i) {
  // texts_ is set only when shown_ is not null, so testing it covers both.
  if (texts_) ProgressStep(shown_, texts_->At(i), i);
  else ProcessMessages();
}

bool LoaderRows::ReadThrough() {
  if (forward_ && forward_->ReadFailed()) return Failed(sql_, query_->LastErrorText());
  return true;
}

}  // namespace kq
