// IBaseFuncs: rounding, month and date texts, unique identifiers, temporary
// files, compression and small text helpers.
#pragma once

#include <string>

#include "kq/host/base_funcs.h"
#include "kq/host/environment.h"

namespace kq::host {

class BaseFuncs : public RefCounted<IBaseFuncs> {
 public:
  // workDir: the working folder (with its trailing separator) where
  // temporary files are made; settings: where Unzip finds its size limit
  // (none: the default limit).
  explicit BaseFuncs(std::string workDir, Ref<ISysConfig> settings = nullptr)
      : workDir_(std::move(workDir)), settings_(std::move(settings)) {}

  void AddParam(std::string& list, const std::string& name, const std::string& value) override;
  std::string ListFiles(const std::string& folder, const std::string& mask) override;
  std::string NewUniqueId() override;
  std::string NewTempFileName(const std::string& extension) override;
  std::string FormatMonthText(const std::string& month, const std::string& pattern) override;
  Ref<IPrintDataSet> NewPrintDataSet() override;
  DateTime MonthStart(const std::string& month) override;
  DateTime MonthEnd(const std::string& month) override;
  int32_t YearOf(DateTime date) override;
  int32_t MonthOfDateText(const std::string& text) override;
  double RoundTo(double value, int32_t decimals) override;
  std::string FormatAmount(double value) override;
  std::string XmlEscape(const std::string& text) override;
  std::string NormalizeIdNumber(const std::string& text) override;
  std::string DateText(DateTime date) override;
  std::string NewTimeStamp() override;
  [[nodiscard]] bool Zip(const std::string& archive, const std::string& files) override;
  [[nodiscard]] bool Unzip(const std::string& archive, const std::string& folder, std::string& files) override;
  std::string FieldOf(const std::string& text, const std::string& delimiter, int32_t n) override;

  // The reason of the last failed Zip or Unzip.
  const std::string& lastError() const { return lastError_; }

 private:
  std::string workDir_;
  Ref<ISysConfig> settings_;
  std::string lastTimeStamp_;
  std::string lastError_;
};

// RoundTo as the host rounds every amount: the value as stored (to four
// decimals, ties to even), then to `decimals` places, ties away from zero.
double RoundAmount(double value, int decimals);

}  // namespace kq::host
