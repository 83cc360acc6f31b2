// The withholding report's rows passed to their store on a thread of its
// own: every row arrives once and in order, a clear falls where it was
// given, and what the store raises reaches the reader without anything
// after it being stored or anyone left waiting.
#include "bureau/row_pipe.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bureau/bureau_db.h"

namespace kq::test {
namespace {

using bureau::DeclarationRow;

// What reached the store, in order: a row's number, or 0 for a clear. It
// raises instead of taking the row numbered failAt.
struct Store : bureau::RowSink {
  std::vector<int64_t> events;
  int64_t failAt = -1;
  void Add(const DeclarationRow& row) override {
    if (row.xh == failAt) throw bureau::BureauDbError("database or disk is full");
    events.push_back(row.xh);
  }
  void Clear() override { events.push_back(0); }
};

DeclarationRow Row(int64_t xh) {
  DeclarationRow r;
  r.xh = xh;
  r.nsrxm = "Employee " + std::to_string(xh) + " with a name longer than a short text";
  r.zzhm = std::to_string(xh * 7);
  return r;
}

std::vector<int64_t> Numbers(int64_t from, int64_t to) {
  std::vector<int64_t> v;
  for (int64_t i = from; i <= to; ++i) v.push_back(i);
  return v;
}

TEST(RowPipeTest, EveryRowReachesTheStoreOnceAndInOrder) {
  struct Case {
    int rows;
    size_t batch, waiting;
  };
  for (const Case c : {Case{0, 3, 1}, {1, 3, 1}, {2, 3, 1}, {3, 3, 1}, {4, 3, 2}, {11, 3, 1}, {1000, 7, 2},
                       {1000, 256, 4}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows in batches of " + std::to_string(c.batch));
    Store store;
    bureau::RowPipe pipe(store, c.batch, c.waiting);
    for (int i = 1; i <= c.rows; ++i) pipe.Add(Row(i));
    pipe.Close();
    EXPECT_EQ(store.events, Numbers(1, c.rows));
  }
}

TEST(RowPipeTest, AClearForgetsTheRowsGivenBeforeIt) {
  Store store;
  bureau::RowPipe pipe(store, 4, 1);
  for (int i = 1; i <= 6; ++i) pipe.Add(Row(i));
  pipe.Clear();
  for (int i = 7; i <= 9; ++i) pipe.Add(Row(i));
  pipe.Close();
  EXPECT_EQ(store.events, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 0, 7, 8, 9}));
}

// Whichever row the store fails on, the reader learns it (from a later Add
// or from Close) with the store's own text, and no row after it is stored.
TEST(RowPipeTest, WhatTheStoreRaisesReachesTheReader) {
  for (int64_t failAt = 1; failAt <= 40; ++failAt) {
    SCOPED_TRACE("the store fails on row " + std::to_string(failAt));
    Store store;
    store.failAt = failAt;
    std::string raised;
    {
      bureau::RowPipe pipe(store, 3, 1);
      try {
        for (int i = 1; i <= 40; ++i) pipe.Add(Row(i));
        pipe.Close();
      } catch (const bureau::BureauDbError& e) {
        raised = e.what();
      }
    }
    EXPECT_EQ(raised, "database or disk is full");
    EXPECT_EQ(store.events, Numbers(1, failAt - 1));
  }
}

// A reader that ends without closing (it raised) leaves no thread behind;
// the store has a beginning of the rows, in order.
TEST(RowPipeTest, APipeLeftUnclosedEndsItsThread) {
  for (int rows : {0, 1, 5, 100}) {
    Store store;
    {
      bureau::RowPipe pipe(store, 2, 1);
      for (int i = 1; i <= rows; ++i) pipe.Add(Row(i));
    }
    ASSERT_LE(store.events.size(), static_cast<size_t>(rows));
    EXPECT_EQ(store.events, Numbers(1, static_cast<int64_t>(store.events.size())));
  }
}

}  // namespace
}  // namespace kq::test
