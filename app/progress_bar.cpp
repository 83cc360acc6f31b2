#include "app/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "kq/base/format.h"

namespace kq::app {
namespace {

constexpr int kBarWidth = 30;
constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

ProgressBar::ProgressBar(std::FILE* out) : out_(out), active_(out && ::isatty(::fileno(out))) {
  ranges_.push_back({0.0, 1.0});
}

void ProgressBar::BeginProgress(const std::string& text, int32_t maximum, const std::string& caption) {
  maximum_ = maximum > 0 ? maximum : 100;
  batches_.assign(1, Batch{maximum_, 0});
  caption_ = caption;
  text_ = text;
  ranges_.assign(1, {0.0, 1.0});
  Redraw();
}

void ProgressBar::PushRange(int32_t low, int32_t high) {
  const Range& r = ranges_.back();
  double span = r.high - r.low;
  double lo = std::clamp(static_cast<double>(low) / maximum_, 0.0, 1.0);
  double hi = std::clamp(static_cast<double>(high) / maximum_, lo, 1.0);
  ranges_.push_back({r.low + span * lo, r.low + span * hi});
  Top() = Batch{};
  Redraw();
}

void ProgressBar::PopRange() {
  if (ranges_.size() > 1) ranges_.pop_back();
  Top() = Batch{};
  Redraw();
}

void ProgressBar::PrepareSteps() { steps_ = 0; }

void ProgressBar::SetStep(int32_t) { Redraw(); }

void ProgressBar::SetMax(int32_t count) {
  // A count while a loop is under way (a step taken) starts a loop inside
  // that step; before any step it is the loop's own count.
  if (Top().max > 0 && Top().position > 0)
    batches_.push_back({count, 0});
  else
    Top().max = count;
}

void ProgressBar::StartSteps() {
  Top().position = 0;
  Redraw();
}

void ProgressBar::SetPosition(int32_t position) {
  Top().position = position;
  Redraw();
}

void ProgressBar::SetText(const std::string& text) {
  text_ = text;
  Redraw();
}

void ProgressBar::EndProgress() {
  if (active_ && !drawn_.empty()) {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
  }
  drawn_.clear();
  if (batches_.size() > 1) {  // an inner loop ended: the outer one goes on
    batches_.pop_back();
    return;
  }
  ranges_.assign(1, {0.0, 1.0});
  Top() = Batch{};
}

double ProgressBar::Fraction() const {
  const Range& r = ranges_.back();
  const Batch& b = Top();
  double inRange = b.max > 0 ? std::clamp(static_cast<double>(b.position) / b.max, 0.0, 1.0) : 0.0;
  return r.low + (r.high - r.low) * inRange;
}

void ProgressBar::Redraw() {
  if (!active_) return;
  double f = Fraction();
  int filled = static_cast<int>(f * kBarWidth + 0.5);
  std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] " +
                     Format("%3d%%", static_cast<int>(f * 100 + 0.5)) + " " + text_;
  if (line == drawn_) return;
  // At most about ten redraws a second: a long batch steps far faster.
  const auto now = std::chrono::steady_clock::now();
  if (!drawn_.empty() && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  drawn_ = line;
  std::fputs(("\r\033[K" + line).c_str(), out_);
  std::fflush(out_);
}

}  // namespace kq::app
