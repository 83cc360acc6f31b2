// Start and stop of the reference host in this process.
#include "host/host.h"

#include <filesystem>
#include <memory>

#include "host/host_runtime.h"
#include "host/host_services.h"
#include "host/list_service.h"
#include "kq/host/code_dict.h"
#include "kq/host/global_access.h"
#include "kq/host/report_manager.h"
#include "kq/host/taxpayer.h"
#include "platform/application.h"
#include "platform/window_class.h"

#ifndef KQ_SOURCE_DATA_DIR
#define KQ_SOURCE_DATA_DIR "data"
#endif

namespace kq::host {
namespace {

struct Runtime {
  HostConfig config;
  HostParts parts;
};

std::unique_ptr<Runtime> g_runtime;
std::function<void()> g_pump;

// Entry 0 of the host's table: the factory with one reference for the caller.
void EntryGetServiceFactory(IServiceFactory** out) {
  if (!out) return;
  *out = g_runtime ? Ref<IServiceFactory>(g_runtime->parts.factory.get()).Detach() : nullptr;
}

// Entry 1: the host keeps the service library loaded for the whole run.
void EntryUnloadServiceLibrary() {}

HostEntryTable g_entryTable = {&EntryGetServiceFactory, &EntryUnloadServiceLibrary};

void PumpMessages() {
  if (g_pump) g_pump();
}

// The host's own service classes, entered in the registry under the text of
// their interface identifiers.
struct HostClass {
  Guid iid;
  ServiceClass cls;
};
const HostClass kHostClasses[] = {
    {IGlobalAccess::IID, {"TGlobalAccess", &CreateGlobalAccess}},
    {ITaxNsrManager::IID, {"TTaxNsrManager", &CreateTaxNsrManager}},
    {ICZYManager::IID, {"TCZYManager", &CreateCZYManager}},
    {IReportManager::IID, {"TReportManager", &CreateReportManager}},
    {ICodeDictService::IID, {"TCodeDictService", &CreateCodeDictService}},
    {IReportFillModeManager::IID, {"TReportFillModeManager", &CreateReportFillModeManager}},
};

HostConfig Effective(HostConfig config) {
  if (config.dataDir.empty()) config.dataDir = KQ_SOURCE_DATA_DIR;
  if (config.workDir.empty()) config.workDir = std::filesystem::current_path().string();
  return config;
}

void MakeParts(const HostConfig& config, HostParts& p) {
  std::error_code ec;
  std::filesystem::create_directories(config.workDir, ec);
  std::string workDir = FolderWithSlash(config.workDir);

  p.debugger = MakeRef<Debugger>(workDir + "kq.log", config.logEnabled);
  p.factory = MakeRef<ServiceFactory>(Ref<IDebugger>(p.debugger.get()));
  p.db = SqliteDB::Open(config.dbPath, &p.dbError, config.busyTimeoutMs);
  if (!p.db) p.debugger->ErrorA("cannot open the database " + config.dbPath + ": " + p.dbError, "", 0);
  p.ui = MakeRef<UIService>(p.db);
  p.agent = MakeRef<Agent>(p.db);
  p.period = MakeRef<PeriodVars>(config.currentMonth, p.agent);
  p.environment = MakeRef<AppEnvironment>(config.workDir, config.dataDir, config.productVersion);
  p.sysConfig = MakeRef<SysConfig>(p.db);
  p.baseFuncs = MakeRef<BaseFuncs>(workDir, Ref<ISysConfig>(p.sysConfig.get()));
  p.declareEnv = MakeRef<DeclareEnv>();
  p.caManager = MakeRef<CAManager>();
  p.excel = MakeRef<ExcelService>();
  p.net = MakeRef<NetService>(config.bureauUrl, config.workDir, config.netTimeoutMs);
}

}  // namespace

void StartHost(const HostConfig& config) {
  if (g_runtime) StopHost();
  g_runtime = std::make_unique<Runtime>();
  g_runtime->config = Effective(config);
  MakeParts(g_runtime->config, g_runtime->parts);
  // Every class is entered; CreateService fails for one whose Create makes
  // no instance.
  for (const HostClass& hc : kHostClasses) RegisterClass(GuidToString(hc.iid), &hc.cls);
  platform::SetProcessMessagesHook(&PumpMessages);
  // Without the class the module cannot find the host's entry table.
  if (!platform::RegisterWindowClass(kHostWindowClass, &g_entryTable))
    g_runtime->parts.debugger->ErrorA(std::string("cannot register the window class ") + kHostWindowClass, "", 0);
}

void StopHost() {
  if (!g_runtime) return;
  // Services end while the factory is still reachable: one that calls back
  // into the host on its way out still finds it.
  g_runtime->parts.factory->EndServices();
  platform::UnregisterWindowClass(kHostWindowClass);
  platform::SetProcessMessagesHook(nullptr);
  for (const HostClass& hc : kHostClasses) UnregisterClass(GuidToString(hc.iid));
  g_runtime.reset();
}

bool HostStarted() { return g_runtime != nullptr; }

const HostConfig& Config() {
  static const HostConfig kNotStarted;
  return g_runtime ? g_runtime->config : kNotStarted;
}

HostParts* Parts() { return g_runtime ? &g_runtime->parts : nullptr; }

void SetMessagePump(std::function<void()> pump) { g_pump = std::move(pump); }

}  // namespace kq::host
