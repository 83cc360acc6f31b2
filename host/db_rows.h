// Small helpers of the host's own statements: raising on failure, and
// moving rows between tables and business objects by column name.
#pragma once

#include <string>
#include <vector>

#include "kq/base/business_object.h"
#include "kq/base/query_columns.h"
#include "kq/host/database.h"

namespace kq::host {

// Open a query or run a statement; raise kq::DatabaseError with the
// statement and the database's error text when it fails.
Ref<IDBQuery> OpenQuery(IDBMechanism& db, const std::string& sql);
// The same for one statement with positional "?" values: compiled once per
// text on the connection and run again with the values bound.
Ref<IDBQuery> OpenQuery(IDBMechanism& db, const std::string& sql, const std::vector<DBValue>& args);
void ExecuteSQL(IDBMechanism& db, const std::string& sql);
// The same statement read forward, holding one row at a time: for a
// statement of many rows (it is compiled for this read alone, its values
// written into its text as literals). After the last row ReadThrough
// raises when reading failed midway, so that no caller takes the rows read
// so far for all of them.
Ref<IDBQuery> OpenForwardQuery(IDBMechanism& db, const std::string& sql, const std::vector<DBValue>& args);
void ReadThrough(IDBQuery& query, const std::string& sql);
// The number that a "SELECT COUNT(*) ..." statement answers.
int32_t CountOf(IDBMechanism& db, const std::string& sql, const std::vector<DBValue>& args);
// sql with each positional "?" outside quotes replaced by its value as an
// SQL literal (a text quoted by FormatSQL's "%q").
std::string WithValues(const std::string& sql, const std::vector<DBValue>& args);

// Copies rows of a query into objects of one property table: each column
// goes into the property of its name (mapped once, when the reader is
// made); NULLs and empty values of non-text properties are skipped (they
// keep the object's default).
class RowReader {
 public:
  RowReader(IDBQuery& query, const PropList& props);
  // The query's current row into obj.
  void Fill(TBusinessObject& obj);

 private:
  QueryColumns columns_;
};

// The text of property i as it is stored: amounts with all four decimals,
// booleans 1 or 0, dates "yyyy-mm-dd" (empty for none: 0 or before).
std::string StoredText(const TBusinessObject& obj, int32_t i);

}  // namespace kq::host
