// IProgressView: supplied by the host to long-running manager operations.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

// The settlement, declaration and payment managers all allow a null view, so an implementation
// tests the pointer before each of these calls.
struct IProgressView : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x561CB6B8, 0x48AF, 0x45E4, {0x8D, 0x55, 0x82, 0x6A, 0x5F, 0x8A, 0x4B, 0xF3}};

  // The trailing numbers skip values, from 20 to 22 and from 24 to 29, so they are not positions
  // in the C++ vtable, where the methods follow each other without gaps.
  virtual void SetStep(int32_t index) = 0;                      // 20
  virtual void SetMax(int32_t count) = 0;                       // 22
  virtual void SetPosition(int32_t position) = 0;               // 24
  virtual void SetText(const std::string& text) = 0;            // 29
  virtual void StartSteps() = 0;                                // 33
  virtual void BeginProgress(const std::string& text, int32_t maximum,
                             const std::string& caption) = 0;   // 34
  virtual void EndProgress() = 0;                               // 35
  virtual int32_t AddStep() = 0;                                // 36
  virtual void PrepareSteps() = 0;                              // 38
  // Ranges nest like a stack: a PushRange needs its PopRange on every way out, early returns
  // included.
  virtual void PushRange(int32_t low, int32_t high) = 0;        // 39
  virtual void PopRange() = 0;                                  // 40
};

}  // namespace kq
