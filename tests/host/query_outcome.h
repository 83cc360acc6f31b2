// What a statement answers, as text to compare: a query's column names and
// cells as the module reads them (each cell's kind and text), a result's
// cells with their SQLite type and value to the bit, or the error.
#pragma once

#include <cstring>
#include <string>

#include "host/sqlite_db.h"
#include "kq/base/format.h"

namespace kq::test {

inline std::string QueryOutcome(IDBMechanism& db, const std::string& sql) {
  Ref<IDBQuery> q = db.NewQuery();
  if (!q->OpenSQL(sql)) return "error: " + q->LastErrorText();
  Ref<IDBRowCells> cells = QueryRef<IDBRowCells>(q);
  std::string out;
  for (int32_t i = 0; i < q->FieldCount(); ++i) out += q->FieldDefs()->Item(i)->Name() + "|";
  for (; !q->Eof(); q->Next())
    for (int32_t i = 0; i < q->FieldCount(); ++i) out += Format("%d:", cells->CellKind(i)) + cells->CellText(i) + "|";
  return out;
}

inline std::string CellDump(const host::DBCell& c) {
  uint64_t bits = 0;
  std::memcpy(&bits, &c.real, sizeof bits);
  return Format("%d:%lld:%llx:", static_cast<int>(c.type), static_cast<long long>(c.integer),
                static_cast<unsigned long long>(c.type == host::DBCell::Type::Real ? bits : 0)) +
         c.text;
}

inline std::string ResultDump(const host::DBResult& r) {
  std::string out;
  for (const std::string& n : r.names) out += n + "|";
  out += "\n";
  for (const std::vector<host::DBCell>& row : r.rows) {
    for (const host::DBCell& c : row) out += CellDump(c) + "|";
    out += "\n";
  }
  return out;
}

}  // namespace kq::test
