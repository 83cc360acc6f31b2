// IExportInfo: an export request of the payment manager, as the host's
// forms make one.
#pragma once

#include <string>

#include "kq/base/business_object.h"
#include "kq/export_info.h"

namespace kq::host {

class ExportInfo : public BusinessObjectImpl<IExportInfo> {
 public:
  ExportInfo(std::string kind, Ref<IUnknown> data, std::string fileName);
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TExportInfo"; }

  std::string GetKind() override { return Kind; }
  Ref<IUnknown> GetDataSet() override { return data_; }
  std::string GetFileName() override { return FileName; }

  std::string Kind, FileName;

 private:
  Ref<IUnknown> data_;
};

}  // namespace kq::host
