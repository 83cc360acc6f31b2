// IGlobalAccess: the getters of the host's global services.
#pragma once

#include "kq/com.h"
#include "kq/host/agent.h"
#include "kq/host/base_funcs.h"
#include "kq/host/database.h"
#include "kq/host/environment.h"
#include "kq/host/excel_service.h"
#include "kq/host/net_service.h"
#include "kq/host/ui_service.h"

namespace kq {

// Single access point from which callers fetch host services, with one argument-free getter for
// each. A getter has no error code or out parameter, so the returned Ref is all a caller can test
// before use.
struct IGlobalAccess : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x5C139B2E, 0xE55D, 0x406F, {0x91, 0x8F, 0x31, 0xB4, 0xA9, 0x74, 0x02, 0x91}};
  virtual Ref<IDBMechanism> DBMechanism() = 0;        // 5
  virtual Ref<IExcelService> ExcelService() = 0;      // 8
  virtual Ref<IBaseFuncs> BaseFuncs() = 0;            // 10
  virtual Ref<IUIService> UIService() = 0;            // 12
  virtual Ref<IKjywrInfo> KjywrInfo() = 0;            // 13
  virtual Ref<IAppEnvironment> AppEnvironment() = 0;  // 14
  virtual Ref<ISysConfig> SysConfig() = 0;            // 20
  virtual Ref<IPeriodVars> PeriodVars() = 0;          // 22
  // The service clears its ErrorInfo at the start of each operation, so the code and message of a
  // failed Send must be read before the next one.
  virtual Ref<INetService> NetService() = 0;          // 23
  virtual Ref<ICAManager> CAManager() = 0;            // 25
  virtual Ref<IDeclareEnv> DeclareEnv() = 0;          // 26
};

}  // namespace kq
