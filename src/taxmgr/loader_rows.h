// The rows of one statement of the manager's loaders, one at a time. They
// are read forward when the host offers IDBForwardQuery beside its query, so
// that only the current row is held however many the statement has; else
// the host's query holds them all. The loader's progress steps
// "正在加载数据[i/n]" go to the caller's view; without one, no row is
// counted and no text is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kq/host/database.h"
#include "kq/progress_view.h"
#include "src/frame/progress.h"

namespace kq {

class LoaderRows {
 public:
  // shown: the caller's progress view, or null when the caller gave none.
  LoaderRows(std::string sql, IProgressView* shown);

  // Opens the statement; with a view to show the steps on, the number of
  // rows first (COUNT(*) over the statement when reading forward). False
  // when a statement fails: FailedSQL and ErrorText say which and why.
  [[nodiscard]] bool Open();
  IDBQuery& Query() const { return *query_; }
  // The rows the steps count up to (0 without a view).
  int32_t Count() const { return count_; }

  // PrepareSteps, SetMax, StartSteps on the caller's view.
  void StartSteps();
  // The step of row i (from 1): its text and position i on the caller's
  // view, then the host's pending messages.
  void Step(int32_t i);

  // After the last row: false when reading failed midway (the rows read are
  // then not all there are).
  [[nodiscard]] bool ReadThrough();

  const std::string& FailedSQL() const { return failedSql_; }
  const std::string& ErrorText() const { return error_; }

 private:
  [[nodiscard]] bool Failed(const std::string& sql, const std::string& error);

  std::string sql_;
  IProgressView* shown_;
  Ref<IDBQuery> query_;
  Ref<IDBForwardQuery> forward_;
  int32_t count_ = 0;
  std::optional<StepTexts> texts_;  // once the steps started on the caller's view
  std::string failedSql_;
  std::string error_;
};

}  // namespace kq
