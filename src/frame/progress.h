// The progress-view protocol: the null view and the host's message pump.
#pragma once

#include <string>
#include <string_view>

#include "kq/com.h"
#include "kq/progress_view.h"

namespace kq {

// Every operation does nothing; AddStep answers -1.
class TDefaultProgressView : public RefCounted<IProgressView> {
 public:
  TDefaultProgressView() = default;
  void SetStep(int32_t) override {}
  void SetMax(int32_t) override {}
  void SetPosition(int32_t) override {}
  void SetText(const std::string&) override {}
  void StartSteps() override {}
  void BeginProgress(const std::string&, int32_t, const std::string&) override {}
  void EndProgress() override {}
  int32_t AddStep() override { return -1; }
  void PrepareSteps() override {}
  void PushRange(int32_t, int32_t) override {}
  void PopRange() override {}
};

// The caller's view, or a new null view when it gave none.
Ref<IProgressView> ProgressOrDefault(IProgressView* view);

// Lets the host process its pending window messages (the application
// object's hook; nothing when none is installed).
void ProcessMessages();

// The counted steps of a loop over n records: PrepareSteps, SetMax(n),
// StartSteps.
void StartSteps(IProgressView* view, int32_t n);

// One counted step of a loop: SetText(text), SetPosition(i), ProcessMessages().
void ProgressStep(IProgressView* view, const std::string& text, int32_t position);

// The step texts of a loop over n records from a pattern holding "%d/%d"
// once (as "正在加载数据[%d/%d]"): the text of step i is what Format(pattern,
// i, n) gives, made by appending i's digits to the parts around it, so a
// loop does not format every step.
class StepTexts {
 public:
  StepTexts(std::string_view pattern, int32_t n);
  std::string Of(int32_t i) const;
  // The same text in one the object keeps, i's digits written over the
  // last step's (for a loop that shows every step): valid until the next
  // call.
  const std::string& At(int32_t i);

 private:
  std::string head_;  // before the first "%d"
  std::string tail_;  // "/n" and what follows
  std::string text_;  // At's: head_, digits_ characters of digits, tail_
  size_t digits_ = 0;
};

// Calls EndProgress when it leaves scope, on every exit path.
class ProgressEnd {
 public:
  explicit ProgressEnd(IProgressView* view) : view_(view) {}
  ~ProgressEnd() { if (view_) view_->EndProgress(); }
  ProgressEnd(const ProgressEnd&) = delete;
  ProgressEnd& operator=(const ProgressEnd&) = delete;

 private:
  IProgressView* view_;
};

}  // namespace kq
