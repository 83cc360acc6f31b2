/*
 * Drives a progress view through a counted loop and makes the text of each step. StartSteps
 * readies the view, and ProgressStep then shows a text and position and lets the host handle its
 * messages. StepTexts splits the pattern once, so that each step writes digits only.
 */
#include "src/frame/progress.h"

#include <charconv>
#include <cstring>

#include "platform/application.h"

namespace kq {

Ref<IProgressView> ProgressOrDefault(IProgressView* view) {
  if (view) return Ref<IProgressView>(view);
  return MakeRef<TDefaultProgressView>();
}

void ProcessMessages() { platform::ProcessMessages(); }

// view must not be null here, unlike in ProgressStep; ProgressOrDefault supplies one.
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

StepTexts::StepTexts(std::string_view pattern, int32_t n) {
  constexpr std::string_view kCounts = "%d/%d";
  const size_t at = pattern.find(kCounts);
  if (at == std::string_view::npos) {  // no counts: the pattern as it is
    head_ = pattern;
    return;
  }
  head_ = pattern.substr(0, at);
  // "Load[%d/%d]" with n = 20 gives the head "Load[" and the tail "/20]". An empty tail thus marks
  // a pattern without counts.
  tail_ = "/" + std::to_string(n);
  tail_ += pattern.substr(at + kCounts.size());
}

std::string StepTexts::Of(int32_t i) const {
  if (tail_.empty()) return head_;
  // The longest int32_t, "-2147483648", takes 11 characters, so to_chars has room for any i.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
  std::string text;
  text.reserve(head_.size() + static_cast<size_t>(end - digits) + tail_.size());
  text.append(head_).append(digits, end).append(tail_);
  return text;
}

const std::string& StepTexts::At(int32_t i) {
  if (tail_.empty()) return head_;
  char digits[12];
  const size_t size = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, i).ptr - digits);
  if (text_.empty()) text_.append(head_).append(tail_);  // the tail is never empty: the text neither
  // From step 10 to 11 the two digits are overwritten in place; from 9 to 10 the replace below
  // widens the gap and shifts the tail. On the first call digits_ is 0, so the replace inserts the
  // digits between head and tail.
  if (size == digits_) std::memcpy(text_.data() + head_.size(), digits, size);  // most steps
  else text_.replace(head_.size(), digits_, digits, size);
  digits_ = size;
  return text_;
}

}  // namespace kq
