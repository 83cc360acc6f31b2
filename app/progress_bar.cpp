#include "app/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "kq/base/format.h"

namespace kq::app {
namespace {

constexpr int kBarWidth = 30;
constexpr std::chrono::milliseconds kRedrawInterval{100};
constexpr double kLeap = 0.05;  // of the whole: each one reached is drawn at once

}  // namespace

ProgressBar::ProgressBar(std::FILE* out) : out_(out), active_(out && ::isatty(::fileno(out))) {
  ranges_.push_back({0.0, 1.0, {}});
}

void ProgressBar::BeginProgress(const std::string& text, int32_t maximum, const std::string& caption) {
  maximum_ = maximum > 0 ? maximum : 100;
  ranges_.assign(1, {0.0, 1.0, {Loop{maximum_, 0, ""}}});
  caption_ = caption;
  text_ = text;
  shown_ = 0;
  Changed();
}

void ProgressBar::PushRange(int32_t low, int32_t high) {
  const Range& r = Top();
  const double span = r.high - r.low;
  const double lo = std::clamp(static_cast<double>(low) / maximum_, 0.0, 1.0);
  const double hi = std::clamp(static_cast<double>(high) / maximum_, lo, 1.0);
  ranges_.push_back({r.low + span * lo, r.low + span * hi, {}});
  Changed();
}

void ProgressBar::PopRange() {
  if (ranges_.size() > 1) ranges_.pop_back();
  Changed();
}

void ProgressBar::PrepareSteps() { steps_ = 0; }

void ProgressBar::SetStep(int32_t) { Redraw(); }

void ProgressBar::SetMax(int32_t count) {
  // A count while a loop is under way (a step taken) starts a loop inside
  // that step; before any step it is the loop's own count.
  std::vector<Loop>& loops = Top().loops;
  if (loops.empty() || (loops.back().max > 0 && loops.back().position > 0))
    loops.push_back({count, 0, ""});
  else
    loops.back().max = count;
  Changed();
}

void ProgressBar::StartSteps() {
  std::vector<Loop>& loops = Top().loops;
  if (loops.empty()) loops.push_back({});
  loops.back().position = 0;
  Changed();
}

void ProgressBar::SetPosition(int32_t position) {
  // A position without a count of its own is one of BeginProgress's.
  std::vector<Loop>& loops = Top().loops;
  if (loops.empty()) loops.push_back({maximum_, 0, ""});
  loops.back().position = position;
  Changed();
}

void ProgressBar::SetText(const std::string& text) {
  text_ = text;
  if (!Top().loops.empty()) Top().loops.back().text = text;
  Redraw();  // the share is as it was (every change of it went through Changed): only the text is new
}

std::string ProgressBar::ShownText() const {
  const std::vector<Loop>& loops = ranges_.back().loops;
  if (loops.size() < 2) return text_;
  std::string shown;
  for (const Loop& loop : loops)
    if (!loop.text.empty()) shown += (shown.empty() ? "" : " ") + loop.text;
  return shown.empty() ? text_ : shown;
}

void ProgressBar::EndProgress() {
  std::vector<Loop>& loops = Top().loops;
  // An inner loop ended (the outer one goes on), or a loop inside a range
  // (the range's end is reached; what is shown stays).
  if (loops.size() > 1 || (ranges_.size() > 1 && !loops.empty())) {
    loops.pop_back();
    if (!loops.empty() && !loops.back().text.empty()) text_ = loops.back().text;
    Changed();
    return;
  }
  // The progress ended: the line goes, and nothing of it is kept.
  if (active_ && !drawn_.empty()) {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
  }
  drawn_.clear();
  drawnShare_ = 0;
  ranges_.assign(1, {0.0, 1.0, {}});
  text_.clear();
  shown_ = 0;
}

double ProgressBar::Modelled() const {
  const Range& r = ranges_.back();
  // Each loop's step i (1 to max) is the share from (i - 1) / max to
  // i / max of the loop around it; the innermost loop tells where in it.
  double done = 0, scale = 1;
  for (size_t k = 0; k < r.loops.size(); ++k) {
    const Loop& loop = r.loops[k];
    if (loop.max <= 0) break;
    const double position = std::clamp(loop.position, 0, loop.max);
    if (k + 1 < r.loops.size() && position > 0) {
      done += scale * (position - 1) / loop.max;
      scale /= loop.max;
    } else {
      done += scale * position / loop.max;
      break;
    }
  }
  return r.low + (r.high - r.low) * std::clamp(done, 0.0, 1.0);
}

void ProgressBar::Changed() {
  // An inner loop starts a step below where its outer loop's position
  // stood: what is shown does not go back.
  shown_ = std::max(shown_, Modelled());
  Redraw();
}

void ProgressBar::Redraw() {
  if (!active_) return;
  const double f = shown_;
  const int filled = static_cast<int>(f * kBarWidth + 0.5);
  const std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                           std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] " +
                           Format("%3d%%", static_cast<int>(f * 100 + 0.5)) + " " + ShownText();
  if (line == drawn_) return;
  // At most about ten redraws a second (a long batch steps far faster), and
  // one for every leap of the share, so that where a phase ends before a
  // long wait (a send's answer) is shown.
  const auto now = std::chrono::steady_clock::now();
  const bool leap = static_cast<int>(f / kLeap) > static_cast<int>(drawnShare_ / kLeap);
  if (!drawn_.empty() && !leap && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  drawn_ = line;
  drawnShare_ = f;
  std::fputs(("\r\033[K" + line).c_str(), out_);
  std::fflush(out_);
}

}  // namespace kq::app
