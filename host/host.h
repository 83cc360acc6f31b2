// The reference host: its configuration, its services, and the running host
// that owns them in this process.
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

struct HostConfig {
  std::string dbPath = ":memory:";  // SQLite file, or ":memory:"
  int busyTimeoutMs = 5000;         // how long a step waits for a lock another process holds
  std::string workDir;              // working and exchange folder
  std::string dataDir;              // dictionaries, tax tables, report layouts (data/)
  std::string workbookDir;          // spreadsheet templates; empty: the ones the build made
  std::string currentMonth;         // "yyyymm"; empty: the agent row's, else today's month
  bool logEnabled = false;          // entries and exits in the log; errors are always logged
  std::string productVersion = "1.0.0";
  std::string bureauUrl;            // the bureau the network service sends to; empty: none
  long netTimeoutMs = 30000;        // how long a send waits for the bureau's answer
};

// The services a running host made when it started. Every member is set
// except db, which stays null when the database did not open (dbError says
// why).
struct HostServices {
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

// The host running in this process, owned by whoever started it (kqhost's
// session, a test fixture) and handed to what needs it. Making one starts
// the host: it makes the services, enters the host's own service classes in
// the registry, installs the message hook and publishes the entry table
// through the window class. Destroying it ends every running service
// (clearing the module's service caches) and withdraws all of that. One runs
// at a time: making a second while one runs raises kq::Error.
class RunningHost {
 public:
  explicit RunningHost(const HostConfig& config);
  ~RunningHost();
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  // The configuration in effect (the data and working folders filled in).
  const HostConfig& config() const { return config_; }
  const HostServices& services() const { return services_; }
  // The owner may put another service in place (a test points the network
  // service at its own bureau); the module reaches the new one next time.
  HostServices& services() { return services_; }

  // The running host, or null. Only for what the module reaches without
  // context: the entry table, the host's service classes that the registry
  // creates, and the module loader; everything else is handed the host.
  static RunningHost* Current();

 private:
  HostConfig config_;
  HostServices services_;
};

// What the application object's "process pending messages" hook runs (the
// command line redraws its progress bar); none by default.
void SetMessagePump(std::function<void()> pump);

}  // namespace kq::host
