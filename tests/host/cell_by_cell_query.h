// The reference host's query without its row in place (IDBRowView): every
// cell a loader copies goes through the cell-by-cell path.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// Each row of "SELECT columns FROM R ORDER BY N", forward or buffered, read
// by fill into a fresh item, or (reuse) into one item for every row that
// starts with the preset texts, which the columns not read keep; per row the
// item's dump or the message it raised.
template <class Item>
std::vector<std::string> ReadEachRow(Ref<IDBQuery> query, bool forward, bool reuse, const char* columns,
                                     const std::function<Ref<Item>()>& make,
                                     std::initializer_list<std::pair<const char*, const char*>> presets,
                                     const std::function<void(IDBQuery&, Item&)>& fill,
                                     const std::function<std::string(Item&)>& dump) {
  const std::string sql = std::string("SELECT ") + columns + " FROM R ORDER BY N";
  if (forward) EXPECT_TRUE(QueryRef<IDBForwardQuery>(query)->OpenForward(sql));
  else EXPECT_TRUE(query->OpenSQL(sql));
  std::vector<std::string> items;
  Ref<Item> item;
  for (; !query->Eof(); query->Next()) {
    if (!reuse || !item) {
      item = make();
      if (reuse)
        for (const auto& [name, value] : presets) item->SetPropTextNamed(name, value);
    }
    try {
      fill(*query, *item);
      items.push_back(dump(*item));
    } catch (const std::exception& e) {
      items.push_back(std::string("raised ") + e.what());
    }
  }
  return items;
}

}  // namespace kq::test
