// The reference host's query without its row in place (IDBRowView): every
// cell a loader copies goes through the cell-by-cell path.
#pragma once

#include "host/sqlite_query.h"

namespace kq::test {

class CellByCellQuery : public host::SqliteQuery {
 public:
  using SqliteQuery::SqliteQuery;
  HResult QueryInterface(const Guid& iid, void** out) override {
    if (iid == IDBRowView::IID) {
      if (out) *out = nullptr;
      return kNoInterface;
    }
    return SqliteQuery::QueryInterface(iid, out);
  }
};

}  // namespace kq::test
