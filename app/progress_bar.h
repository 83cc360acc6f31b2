// IProgressView on a terminal: one line with a bar, the percentage and the
// current text, redrawn at most about ten times a second (and at once for
// every leap of five points). Quiet when the
// output is not a terminal. Loops nest: an inner loop divides the outer
// loop's step, and the bar follows the outer loop's count again once the
// inner one ended. Ranges (PushRange) keep the loops around them.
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

  // The share shown, 0 to 1, over the whole progress (ranges included): it
  // never goes back until the progress ends.
  double Fraction() const { return shown_; }
  // The text shown: the last one given; while a nested loop runs, the
  // texts of its outer loops before it ("正在处理[3/50] 正在新增[7/13]").
  std::string ShownText() const;
  bool active() const { return active_; }
  // Draws the line again (the host's message pump calls it).
  void Redraw();

 private:
  // A loop of counted steps (SetMax, SetPosition). A loop that starts
  // inside another's step (a summary's thirteen rows inside the batch of
  // summaries) is nested: it divides that step, and its EndProgress gives
  // the outer loop back.
  struct Loop {
    int32_t max = 0;  // the unit of SetPosition
    int32_t position = 0;
    std::string text;  // the last text given while it was the innermost
  };
  // A share of the whole (PushRange) with the loops that run inside it; the
  // loops of an outer range wait while an inner one is pushed.
  struct Range {
    double low, high;
    std::vector<Loop> loops;
  };
  Range& Top() { return ranges_.back(); }
  // The share done by the model: the innermost range, divided by its loops.
  double Modelled() const;
  // After each change: the share shown follows the model forward, then the
  // line is drawn.
  void Changed();

  std::FILE* out_;
  bool active_;
  int32_t maximum_ = 100;  // of BeginProgress: the unit of PushRange
  int32_t steps_ = 0;
  std::string caption_;
  std::string text_;
  std::vector<Range> ranges_;
  double shown_ = 0;
  std::string drawn_;
  double drawnShare_ = 0;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace kq::app
