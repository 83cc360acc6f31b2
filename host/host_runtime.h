// The parts of the running host, for the host's own services, the module
// loader, the command line and the tests.
#pragma once

#include <functional>
#include <string>

#include "host/agent.h"
#include "host/app_environment.h"
#include "host/base_funcs.h"
#include "host/ca_manager.h"
#include "host/debugger.h"
#include "host/declare_env.h"
#include "host/excel_service.h"
#include "host/net_service.h"
#include "host/period_vars.h"
#include "host/service_factory.h"
#include "host/sqlite_db.h"
#include "host/sys_config.h"
#include "host/ui_service.h"

namespace kq::host {

// Made by StartHost, ended by StopHost. Every member is set except db, which
// stays null when the database did not open (dbError says why).
struct HostParts {
  Ref<Debugger> debugger;
  Ref<ServiceFactory> factory;
  Ref<SqliteDB> db;
  std::string dbError;
  Ref<BaseFuncs> baseFuncs;
  Ref<UIService> ui;
  Ref<Agent> agent;
  Ref<PeriodVars> period;
  Ref<AppEnvironment> environment;
  Ref<SysConfig> sysConfig;
  Ref<DeclareEnv> declareEnv;
  Ref<CAManager> caManager;
  Ref<ExcelService> excel;
  Ref<NetService> net;
};

// Null when the host is not started.
HostParts* Parts();

// What the application object's "process pending messages" hook runs (the
// command line redraws its progress bar); none by default.
void SetMessagePump(std::function<void()> pump);

}  // namespace kq::host
