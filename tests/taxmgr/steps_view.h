// A progress view that writes down what an operation shows of its progress:
// the texts, maxima and positions, one per line.
#pragma once

#include <string>

#include "kq/progress_view.h"

namespace kq::test {

class StepsView : public RefCounted<IProgressView> {
 public:
  std::string steps;
  void SetStep(int32_t) override {}
  void SetMax(int32_t n) override { steps += "max " + std::to_string(n) + "\n"; }
  void SetPosition(int32_t p) override { steps += "pos " + std::to_string(p) + "\n"; }
  void SetText(const std::string& t) override { steps += t + "\n"; }
  void StartSteps() override {}
  void BeginProgress(const std::string& t, int32_t, const std::string&) override { steps += "begin " + t + "\n"; }
  void EndProgress() override { steps += "end\n"; }
  int32_t AddStep() override { return 0; }
  void PrepareSteps() override {}
  void PushRange(int32_t, int32_t) override {}
  void PopRange() override {}
};

}  // namespace kq::test
