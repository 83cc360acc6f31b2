// Start and stop of the reference host in this process.
#include "host/host.h"

#include <filesystem>

#include "host/host_services.h"
#include "host/list_service.h"
#include "kq/base/file_system.h"
#include "kq/errors.h"
#include "kq/host/code_dict.h"
#include "kq/host/global_access.h"
#include "kq/host/report_manager.h"
#include "kq/host/tax_pay_service.h"
#include "kq/host/taxpayer.h"
#include "platform/application.h"
#include "platform/window_class.h"

#ifndef KQ_SOURCE_DATA_DIR
#define KQ_SOURCE_DATA_DIR "data"
#endif

namespace kq::host {
namespace {

// The running host; it enters and removes itself.
RunningHost* g_current = nullptr;
std::function<void()> g_pump;

// Entry 0 of the host's table: the factory with one reference for the caller.
void EntryGetServiceFactory(IServiceFactory** out) {
  if (!out) return;
  *out = g_current ? Ref<IServiceFactory>(g_current->services().factory.get()).Detach() : nullptr;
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
    {ITaxPayG3Manager::IID, {"TTaxPayG3Manager", &CreateTaxPayG3Manager}},
};

HostConfig Effective(HostConfig config) {
  if (config.dataDir.empty()) config.dataDir = KQ_SOURCE_DATA_DIR;
  if (config.workbookDir.empty()) config.workbookDir = KQ_WORKBOOK_DIR;
  if (config.workDir.empty()) config.workDir = std::filesystem::current_path().string();
  return config;
}

void MakeServices(const HostConfig& config, HostServices& p) {
  // The working folder is private (0700 for each folder made); one that
  // cannot be made shows at its first use.
  const Status made = Files().CreateDirs(config.workDir);
  std::string workDir = FolderWithSlash(config.workDir);

  p.debugger = MakeRef<Debugger>(workDir + "kq.log", config.logEnabled);
  if (!made.ok()) p.debugger->ErrorA("cannot make the working folder: " + made.text(), "", 0);
  p.factory = MakeRef<ServiceFactory>(Ref<IDebugger>(p.debugger.get()));
  p.db = SqliteDB::Open(config.dbPath, &p.dbError, config.busyTimeoutMs);
  if (!p.db) p.debugger->ErrorA("cannot open the database " + config.dbPath + ": " + p.dbError, "", 0);
  p.ui = MakeRef<UIService>(p.db);
  p.agent = MakeRef<Agent>(p.db);
  p.period = MakeRef<PeriodVars>(config.currentMonth, p.agent);
  p.environment = MakeRef<AppEnvironment>(config.workDir, config.dataDir, config.workbookDir, config.productVersion);
  p.sysConfig = MakeRef<SysConfig>(p.db);
  p.baseFuncs = MakeRef<BaseFuncs>(workDir, Ref<ISysConfig>(p.sysConfig.get()));
  p.declareEnv = MakeRef<DeclareEnv>();
  p.caManager = MakeRef<CAManager>();
  p.excel = MakeRef<ExcelService>();
  p.net = MakeRef<NetService>(config.bureauUrl, config.workDir, config.netTimeoutMs);
}

}  // namespace

RunningHost::RunningHost(const HostConfig& config) : config_(Effective(config)) {
  if (g_current) throw Error("主机已在运行。");
  MakeServices(config_, services_);
  g_current = this;
  // Every class is entered; CreateService fails for one whose Create makes
  // no instance.
  for (const HostClass& hc : kHostClasses) RegisterClass(GuidToString(hc.iid), &hc.cls);
  platform::SetProcessMessagesHook(&PumpMessages);
  // Without the class the module cannot find the host's entry table.
  if (!platform::RegisterWindowClass(kHostWindowClass, &g_entryTable))
    services_.debugger->ErrorA(std::string("cannot register the window class ") + kHostWindowClass, "", 0);
}

RunningHost::~RunningHost() {
  // Services end while the factory is still reachable: one that calls back
  // into the host on its way out still finds it.
  services_.factory->EndServices();
  platform::UnregisterWindowClass(kHostWindowClass);
  platform::SetProcessMessagesHook(nullptr);
  for (const HostClass& hc : kHostClasses) UnregisterClass(GuidToString(hc.iid));
  g_current = nullptr;
}

RunningHost* RunningHost::Current() { return g_current; }

void SetMessagePump(std::function<void()> pump) { g_pump = std::move(pump); }

}  // namespace kq::host
