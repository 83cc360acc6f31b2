// IExcelService: the host's spreadsheets.
#pragma once

#include "kq/host/excel_service.h"

namespace kq::host {

class ExcelService : public RefCounted<IExcelService> {
 public:
  ExcelService() = default;
};

}  // namespace kq::host
