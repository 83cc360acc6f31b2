// A database transaction as a checked step of an operation: inside an open
// transaction the database makes it a savepoint. Beginning, committing and
// rolling back raise a DatabaseError with the database's own text when they
// fail, so the operation's boundary (RunOperation) logs that text and records
// 1000002; whatever is still open when the scope ends is rolled back.
#pragma once

#include <string>

#include "kq/host/database.h"

namespace kq {

class DbTransaction {
 public:
  // Begins; raises when the database cannot.
  explicit DbTransaction(IDBMechanism* db);
  // Rolls back when neither committed nor rolled back (a failure is logged).
  // The outermost transaction also rolls back a savepoint that a failed
  // step left open inside it, so nothing stays open behind an error.
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  // Raises when the commit fails; the database has rolled the transaction
  // back by then.
  void Commit();
  // Raises when the rollback fails: what the transaction wrote may still be
  // open, and only rolling back the enclosing transaction can drop it.
  void Rollback();

 private:
  Ref<IDBMechanism> db_;
  bool outermost_ = false;
  bool open_ = false;
};

// The database's own text of its last failure, when the host offers it
// (IDBErrorText); empty otherwise.
std::string DatabaseErrorText(IDBMechanism* db);

}  // namespace kq
