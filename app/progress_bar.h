// IProgressView on a terminal: one line with a bar, the percentage and the
// current text, redrawn at most about ten times a second. Quiet when the
// output is not a terminal. Loops nest: the bar follows the outer loop's
// count again once an inner loop ended.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kq/progress_view.h"

namespace kq::app {

class ProgressBar : public RefCounted<IProgressView> {
 public:
  // Draws on out (standard output by default) only when it is a terminal.
  explicit ProgressBar(std::FILE* out = stdout);

  void SetStep(int32_t index) override;
  void SetMax(int32_t count) override;
  void SetPosition(int32_t position) override;
  void SetText(const std::string& text) override;
  void StartSteps() override;
  void BeginProgress(const std::string& text, int32_t maximum, const std::string& caption) override;
  void EndProgress() override;
  int32_t AddStep() override { return ++steps_; }
  void PrepareSteps() override;
  void PushRange(int32_t low, int32_t high) override;
  void PopRange() override;

  // The share done, 0 to 1, over the whole progress (ranges included).
  double Fraction() const;
  bool active() const { return active_; }
  // Draws the line again (the host's message pump calls it).
  void Redraw();

 private:
  struct Range {
    double low, high;  // shares of the whole
  };

  // A loop of counted steps (SetMax, SetPosition). A loop that starts
  // inside another's step (a summary's thirteen rows inside the batch of
  // summaries) is nested: its EndProgress gives the outer loop back.
  struct Batch {
    int32_t max = 0;  // the unit of SetPosition
    int32_t position = 0;
  };
  Batch& Top() { return batches_.back(); }
  const Batch& Top() const { return batches_.back(); }

  std::FILE* out_;
  bool active_;
  int32_t maximum_ = 100;  // of BeginProgress: the unit of PushRange
  std::vector<Batch> batches_{Batch{}};
  int32_t steps_ = 0;
  std::string caption_;
  std::string text_;
  std::vector<Range> ranges_;
  std::string drawn_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace kq::app
