#include "src/frame/progress.h"

#include "platform/application.h"

namespace kq {

Ref<IProgressView> ProgressOrDefault(IProgressView* view) {
  if (view) return Ref<IProgressView>(view);
  return MakeRef<TDefaultProgressView>();
}

void ProcessMessages() { platform::ProcessMessages(); }

void StartSteps(IProgressView* view, int32_t n) {
  view->PrepareSteps();
  view->SetMax(n);
  view->StartSteps();
}

void ProgressStep(IProgressView* view, const std::string& text, int32_t position) {
  if (view) {
    view->SetText(text);
    view->SetPosition(position);
  }
  ProcessMessages();
}

}  // namespace kq
