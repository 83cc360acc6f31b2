// IUIService: data-change notifications and report output.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

struct IBusinessObject;
struct IPrintDataSet;
struct INameValueList;

struct IUIService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x7C3A9D44, 0x6E5F, 0x4071, {0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29}};
  // 68: shows or prints a report: the report, layout and printer-settings
  // files, two options (1 and 1: show, then print), the application's main
  // window, the data set and its parameters, and a list for the service's
  // own use. False with the cause in error when it cannot.
  [[nodiscard]] virtual bool PrintReport(const std::string& reportFile, const std::string& layoutFile,
                                         const std::string& printerFile, int32_t option1, int32_t option2,
                                         uint32_t mainWindow, IPrintDataSet* data, INameValueList* params,
                                         std::string& error, INameValueList* extra) = 0;
  // 111: a table changed.
  virtual void NotifyDataChanged(const std::string& table, const std::string& registrationSeq,
                                 const std::string& month, const std::string& keyName,
                                 const std::string& taxRegistrationNo, int32_t kjywrid) = 0;
};

}  // namespace kq
