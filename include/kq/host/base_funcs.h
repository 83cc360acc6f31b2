// IBaseFuncs: the host's base functions.
#pragma once

#include <string>

#include "kq/com.h"
#include "kq/host/print_data_set.h"
#include "kq/datetime.h"

namespace kq {

struct IBaseFuncs : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x2C7F9E01, 0x3D4A, 0x4B5C, {0x8D, 0x6E, 0x7F, 0x80, 0x91, 0xA2, 0xB3, 0xC4}};
  // 10: appends "name=value;" to a parameter list text.
  virtual void AddParam(std::string& list, const std::string& name, const std::string& value) = 0;
  // 11: the file names in a folder (not recursive), sorted, separated by CR LF.
  virtual std::string ListFiles(const std::string& folder, const std::string& mask) = 0;
  virtual std::string NewUniqueId() = 0;                                            // 14
  virtual std::string NewTempFileName(const std::string& extension) = 0;             // 15: in the working folder
  virtual std::string FormatMonthText(const std::string& month, const std::string& pattern) = 0;  // 16
  virtual Ref<IPrintDataSet> NewPrintDataSet() = 0;                                 // 20: empty, no fields
  virtual DateTime MonthStart(const std::string& month) = 0;                        // 65: first six characters "yyyymm"
  virtual DateTime MonthEnd(const std::string& month) = 0;                          // 66
  virtual int32_t YearOf(DateTime date) = 0;                                        // 73
  // 74: the month (1 to 12) of a date text "yyyymmdd"; 0 when it is no date.
  virtual int32_t MonthOfDateText(const std::string& text) = 0;
  virtual double RoundTo(double value, int32_t decimals) = 0;                       // 76
  virtual std::string FormatAmount(double value) = 0;                               // 78: two decimals
  virtual std::string XmlEscape(const std::string& text) = 0;                       // 82
  virtual std::string NormalizeIdNumber(const std::string& text) = 0;               // 83
  virtual std::string DateText(DateTime date) = 0;                                  // 84: "yyyy-mm-dd"
  virtual std::string NewTimeStamp() = 0;                                           // 85: "yyyymmddhhnnss"
  // 93: files separated by CR LF; false on failure.
  [[nodiscard]] virtual bool Zip(const std::string& archive, const std::string& files) = 0;
  // 95: out the extracted paths separated by CR LF; false on failure, also
  // when a member's path is absolute or leaves the folder.
  [[nodiscard]] virtual bool Unzip(const std::string& archive, const std::string& folder, std::string& files) = 0;
  // 107: the n-th (from 1) field of a text delimited by delimiter; empty beyond the last.
  virtual std::string FieldOf(const std::string& text, const std::string& delimiter, int32_t n) = 0;
};

}  // namespace kq
