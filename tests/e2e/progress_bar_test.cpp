// kqhost's progress bar on a terminal: it redraws at most about ten times a
// second however fast the module steps (and at once for a leap of the share).
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/progress_bar.h"

namespace kq::app {
namespace {

// A pseudo-terminal: the bar writes to its slave end, the test reads what
// arrived at the master end.
class Terminal {
 public:
  Terminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    out_ = fdopen(slave_, "w");
  }
  ~Terminal() {
    if (out_) std::fclose(out_);
    if (master_ >= 0) close(master_);
  }
  std::FILE* out() const { return out_; }
  // What was written since the last call.
  std::string Read() {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::FILE* out_ = nullptr;
};

size_t Redraws(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("\r\033[K["); at != std::string::npos; at = text.find("\r\033[K[", at + 1)) ++n;
  return n;
}

TEST(ProgressBar, RedrawsAtMostAboutTenTimesASecond) {
  Terminal terminal;
  ASSERT_TRUE(terminal.out());
  Ref<ProgressBar> bar = MakeRef<ProgressBar>(terminal.out());
  ASSERT_TRUE(bar->active());
  bar->BeginProgress("", 100, "");
  bar->SetMax(100000);
  const auto start = std::chrono::steady_clock::now();
  for (int32_t i = 1; i <= 100000; ++i) bar->SetPosition(i);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string shown = terminal.Read();
  const size_t drawn = Redraws(shown);
  EXPECT_GE(drawn, 1u);
  // The end is drawn however soon it follows the frame before.
  const std::string end = "] 100% ";
  EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), end.size())), end) << shown;
  // Ten a second, and one for each leap of five points of the whole.
  EXPECT_LE(drawn, 2u + 20u + static_cast<size_t>(seconds * 10)) << seconds << " s";
  // After a pause the next step shows at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  bar->SetText("next");
  EXPECT_EQ(Redraws(terminal.Read()), 1u);
  bar->EndProgress();
}

// A save of summaries counts them while each summary's rows count in a loop
// of their own: once the rows are done the bar follows the summaries again,
// in both ways a loop is started.
TEST(ProgressBar, FollowsTheOuterLoopAgainAfterAnInnerOne) {
  for (const bool begun : {false, true}) {
    Ref<ProgressBar> bar = MakeRef<ProgressBar>(nullptr);
    if (begun) {
      bar->BeginProgress("", 10, "");
    } else {
      bar->PrepareSteps();
      bar->SetMax(10);
      bar->StartSteps();
    }
    for (int32_t i = 1; i <= 10; ++i) {
      bar->SetText("正在处理[" + std::to_string(i) + "/10]");
      bar->SetPosition(i);
      EXPECT_DOUBLE_EQ(bar->Fraction(), i / 10.0) << i;
      bar->PrepareSteps();  // the summary's thirteen rows divide its step
      bar->SetMax(13);
      bar->StartSteps();
      bar->SetText("正在新增[13/13]");
      bar->SetPosition(13);
      EXPECT_DOUBLE_EQ(bar->Fraction(), i / 10.0) << i;  // never back to (i - 1) / 10
      EXPECT_EQ(bar->ShownText(), "正在处理[" + std::to_string(i) + "/10] 正在新增[13/13]");
      bar->EndProgress();
      EXPECT_DOUBLE_EQ(bar->Fraction(), i / 10.0) << i;
      EXPECT_EQ(bar->ShownText(), "正在处理[" + std::to_string(i) + "/10]");
    }
    bar->EndProgress();
    EXPECT_DOUBLE_EQ(bar->Fraction(), 0.0);
  }
}

// A range keeps the loop around it: positions of BeginProgress's count go
// on after it, and a loop that ends inside a range does not end the
// progress or empty the text.
TEST(ProgressBar, ARangeKeepsTheLoopAroundIt) {
  Ref<ProgressBar> bar = MakeRef<ProgressBar>(nullptr);
  bar->BeginProgress("正在进行申报", 100, "进度");
  bar->SetMax(100);
  bar->PushRange(0, 30);
  bar->PrepareSteps();
  bar->SetMax(4);
  bar->StartSteps();
  bar->SetPosition(2);
  EXPECT_DOUBLE_EQ(bar->Fraction(), 0.15);
  bar->SetPosition(4);
  bar->EndProgress();  // the loop's own end, inside the range
  EXPECT_DOUBLE_EQ(bar->Fraction(), 0.3);
  EXPECT_EQ(bar->ShownText(), "正在进行申报");
  bar->PopRange();
  bar->PushRange(30, 60);
  EXPECT_DOUBLE_EQ(bar->Fraction(), 0.3);
  bar->PopRange();
  bar->SetPosition(70);
  EXPECT_DOUBLE_EQ(bar->Fraction(), 0.7);
  bar->EndProgress();
  EXPECT_DOUBLE_EQ(bar->Fraction(), 0.0);
  EXPECT_EQ(bar->ShownText(), "");  // no text of the last progress at the next one's start
}

TEST(ProgressBar, StaysQuietWhenTheOutputIsNoTerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  Ref<ProgressBar> bar = MakeRef<ProgressBar>(file);
  EXPECT_FALSE(bar->active());
  bar->BeginProgress("", 10, "");
  bar->SetPosition(5);
  bar->EndProgress();
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace kq::app
