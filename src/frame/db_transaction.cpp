/*
 * Wraps one database transaction: the constructor begins it, Commit or Rollback ends it, and the
 * destructor undoes what is still open.
 */
#include "src/frame/db_transaction.h"

#include "kq/errors.h"
#include "src/frame/log.h"

namespace kq {

namespace {

std::string FailureText(const char* step, IDBMechanism* db) {
  return std::string(step) + "：" + DatabaseErrorText(db);
}

}  // namespace

std::string DatabaseErrorText(IDBMechanism* db) {
  Ref<IDBErrorText> text = QueryRef<IDBErrorText>(db);
  return text ? text->LastErrorText() : std::string();
}

DbTransaction::DbTransaction(IDBMechanism* db) : db_(db) {
  if (!db_) throw DatabaseError("没有数据库");
  // Asked before BeginTrans, because afterwards the new transaction itself would count as open.
  outermost_ = !db_->InTransaction();
  if (!db_->BeginTrans()) throw DatabaseError(FailureText("开始数据库事务失败", db_.get()));
  open_ = true;
}

DbTransaction::~DbTransaction() {
  // Each rollback ends one level; a handful covers every nesting we open.
  int levels = outermost_ ? 16 : (open_ ? 1 : 0);
  // The outermost object asks InTransaction before each pass, so after a successful commit it
  // rolls back nothing; a nested one that is still open rolls back once, without asking.
  while (levels-- > 0 && (!outermost_ || db_->InTransaction()))
    if (!db_->Rollback()) LogError(FailureText("回滚数据库事务失败", db_.get()));
}

void DbTransaction::Commit() {
  // Cleared before the call, so that a nested object's destructor adds no second rollback when the
  // commit raises.
  open_ = false;
  if (!db_->Commit()) throw DatabaseError(FailureText("提交数据库事务失败", db_.get()));
}

void DbTransaction::Rollback() {
  open_ = false;
  if (!db_->Rollback()) throw DatabaseError(FailureText("回滚数据库事务失败", db_.get()));
}

}  // namespace kq
