// The progress-view protocol: the null view and the host's message pump.
#pragma once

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
