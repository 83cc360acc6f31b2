// The columns of a query mapped to the properties of one property table,
// once per query, and the current row's cells written into an object's
// properties. A number goes in as a number where that gives what its text
// gives (amounts, floating point, integers); everything else, and every
// failure, takes the property's text conversion with its messages. Where the
// host's query offers its row in place (IDBRowView) and the property a typed
// store, a cell of the property's own kind goes straight in: an amount into
// an amount, an integer into an integer, a text into a text.
#pragma once

#include <string>
#include <vector>

#include "kq/host/database.h"
#include "kq/base/business_object.h"

#pragma GCC visibility push(default)

namespace kq {

class QueryColumns {
 public:
  // Each column of the query to the property of its name (any letter case),
  // or none.
  QueryColumns(IDBQuery& query, const PropList& props);

  IDBQuery& Query() const { return query_; }
  // The property table the columns are mapped to.
  const PropList& Props() const { return props_; }
  int32_t Count() const { return static_cast<int32_t>(properties_.size()); }
  const std::string& Name(int32_t c) const { return names_[static_cast<size_t>(c)]; }
  // The property of column c; -1 when no property has its name.
  int32_t PropertyOf(int32_t c) const { return properties_[static_cast<size_t>(c)]; }
  // The column of a name; -1 when the query has none.
  int32_t ColumnNamed(const std::string& name) const;

  // Of the current row.
  bool IsNull(int32_t c);
  // Null, or a text of no characters.
  bool IsEmpty(int32_t c);
  std::string Text(int32_t c);
  // Writes column c into property p of obj, as SetPropText of its text would.
  void Write(TBusinessObject& obj, int32_t c, int32_t p);
  // Write, but nothing for a null cell nor (unless text) for a text of no
  // characters: IsNull or IsEmpty and Write with the cell read once.
  void WriteUnlessEmpty(TBusinessObject& obj, int32_t c, int32_t p, bool text);
  // Every column of the current row that has a writable property into obj,
  // an object of the columns' property table: as Write, or as
  // WriteUnlessEmpty with text for the text properties when unlessEmpty.
  // The row is taken once for all its cells.
  void WriteRow(TBusinessObject& obj, bool unlessEmpty);

  // For a caller that reads one row's cells in several steps: the current
  // row in place (null when the host's query does not offer it or past the
  // last row), and WriteRow and Text with it.
  const DBViewCell* CurrentRow();
  void WriteRow(TBusinessObject& obj, bool unlessEmpty, const DBViewCell* row);
  std::string Text(int32_t c, const DBViewCell* row);

 private:
  IDBQuery& query_;
  const PropList& props_;
  Ref<IDBRowCells> cells_;  // null when the host's query does not offer them
  Ref<IDBRowView> view_;    // null when the host's query does not offer it
  std::vector<std::string> names_;
  std::vector<int32_t> properties_;

  // Writes a number cell of the kind (an IDBRowCells kind) into p where the
  // property takes it as a number; false when it does not.
  bool WroteNumber(TBusinessObject& obj, int32_t c, int32_t p, int32_t kind);
  // Stores cell c into p through the property's typed store where the cell
  // is of the property's kind (a null: unless skipNull, into a text or an
  // amount as the empty text would); false when it did not.
  bool StoredTyped(TBusinessObject& obj, int32_t c, int32_t p, bool skipNull, bool text);
  // Write with the current row in place (null when the query does not offer
  // it or obj is of another property table).
  void WriteCell(TBusinessObject& obj, int32_t c, int32_t p, const DBViewCell* row);

  // The columns that have a writable property, with it: what WriteRow writes.
  struct Bound {
    int32_t column;
    int32_t property;
    const PropDescriptor* prop;
  };
  std::vector<Bound> bound_;
};

}  // namespace kq

#pragma GCC visibility pop
