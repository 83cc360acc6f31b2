/*
 * Links the module to its host and hands out the host's services. RebindHost finds the host's
 * entry table; until it has, ServiceFactory answers null and whatever depends on it fails or does
 * nothing. Manager getters go through AccessService, which finds or creates an instance and keeps
 * its bare pointer in g_caches. The smaller interfaces are asked of GlobalAccess or
 * CodeDictService on every call, and a null answer raises. The registry list and the NewErrorInfo
 * routine are fetched on first need and kept in HostLink. None of this state is locked.
 */
#include "src/frame/services.h"

#include "kq/base/format.h"
#include "kq/errors.h"
#include "platform/window_class.h"
#include "src/frame/log.h"

namespace kq {
namespace {

// What the module knows of its host. Reached through HostState() so that it
// exists before the module's load-time code first needs it and outlives the
// module's unload code.
struct HostLink {
  GetServiceFactoryProc getServiceFactory = nullptr;        // entry 0
  UnloadServiceLibraryProc unloadServiceLibrary = nullptr;  // entry 1: kept, never called
  // The one counted reference kept here between calls; DropServiceRegistry and RebindHost release
  // it.
  Ref<INamedClassList> registry;
  // A plain address from the current host, so it must be forgotten when the host is bound anew.
  NewErrorInfoProc newErrorInfo = nullptr;
};

HostLink& HostState() {
  static HostLink link;
  return link;
}

// The accessor caches. They hold no reference: the host clears a cache through
// its address (RegisterServiceRef) when its service ends.
struct ServiceCaches {
  void* globalAccess = nullptr;
  void* taxNsrManager = nullptr;
  void* taxManager = nullptr;
  void* czyManager = nullptr;
  void* declareManager = nullptr;
  void* reportManager = nullptr;
  void* codeDictService = nullptr;
  void* fillModeManager = nullptr;
  void* taxPayG3Manager = nullptr;
};
// The factory receives the addresses of these fields, so the object must stay in place. Its null
// initialisers are constants, so it is ready before any load-time code runs.
ServiceCaches g_caches;

// The running instance of service I, created and registered with the factory
// when there is none; raises kq::Error(failure) when it cannot be had.
template <class I>
I* AccessService(void*& cache, const char* failure) {
  // A filled cache skips the factory altogether; the pointer is good until the host clears the
  // field.
  if (cache) return static_cast<I*>(cache);
  Ref<IServiceFactory> factory = ServiceFactory();
  if (!factory) throw Error(failure);
  Ref<I> service;
  // Looking for a running instance first keeps the module from creating a second one beside it.
  if (Ref<IUnknown> running = factory->FindService(I::IID)) {
    service = QueryRef<I>(running);
    if (!service) throw Error("Interface not supported");
  } else {
    void* out = nullptr;
    // A reported failure and a success that leaves out null are treated alike.
    if (!factory->CreateService(GuidToString(I::IID), I::IID, &out) || !out) throw Error(failure);
    // Adopt takes over the reference that came with out instead of adding one. The cast from void*
    // holds only because the instance was requested as I::IID.
    service = Ref<I>::Adopt(static_cast<I*>(out));
    factory->RegisterService(I::IID, service.get());
  }
  // Set before its address is registered, so an error in the next step leaves the cache filled.
  cache = service.get();  // `service` releases its reference on return
  // After the host clears a cache, the next access fills the same field again; the check avoids
  // entering its address twice.
  if (!factory->IsServiceRefRegistered(&cache)) factory->RegisterServiceRef(I::IID, &cache);
  return static_cast<I*>(cache);
}

// The same, reporting a failure through the log under logName and answering
// what the cache holds.
template <class I>
I* AccessServiceLogged(void*& cache, const char* failure, const char* logName) {
  try {
    return AccessService<I>(cache, failure);
  } catch (const std::exception& e) {
    LogError(std::string(logName) + e.what());
    // Null when the failure came before the cache was set, so callers must check the result. If
    // only registering the address failed, the instance is still answered.
    return static_cast<I*>(cache);
  }
}

// A service that a getter answers on every use.
template <class I>
Ref<I> Required(Ref<I> service, const char* name) {
  // The name serves just the error text; the check lets callers use the result without testing it
  // for null.
  if (!service) throw Error(Format("获取%s接口失败！", name));
  return service;
}

}  // namespace

void RebindHost() {
  HostLink& link = HostState();
  // Assigning a fresh link releases the old registry reference and forgets the old host's
  // routines.
  link = HostLink{};
  // The pointers are dropped without a release because the caches own none.
  g_caches = ServiceCaches{};
  // The host's window class holds the address of its entry table where a
  // window class holds its window procedure.
  if (auto* table = static_cast<const HostEntryTable*>(platform::FindWindowClass(kHostWindowClass))) {
    // When no window class is found both entries stay null, and HostTablePresent answers false.
    link.getServiceFactory = table->GetServiceFactory;
    link.unloadServiceLibrary = table->UnloadServiceLibrary;
  }
}

bool HostTablePresent() { return HostState().getServiceFactory != nullptr; }

Ref<IServiceFactory> ServiceFactory() {
  GetServiceFactoryProc entry = HostState().getServiceFactory;
  if (!entry) return {};
  // Starts as null, so an entry that writes nothing yields an empty Ref.
  IServiceFactory* factory = nullptr;
  entry(&factory);
  return Ref<IServiceFactory>::Adopt(factory);
}

INamedClassList* ServiceRegistry() {
  HostLink& link = HostState();
  // A failed fetch is not remembered: the next call tries again.
  if (!link.registry) {
    if (Ref<IServiceFactory> factory = ServiceFactory())
      if (Ref<IListService> lists = factory->GetListService())
        link.registry = lists->GetNamedClassList(kServiceRegistryList);
  }
  // The link keeps ownership; the pointer must not be used after DropServiceRegistry or
  // RebindHost.
  return link.registry.get();
}

void DropServiceRegistry() { HostState().registry.reset(); }

void RegisterServiceClass(const Guid& iid, const ServiceClass* cls) {
  const std::string name = GuidToString(iid);
  INamedClassList* registry = ServiceRegistry();
  if (name.empty() || !registry) return;
  const int32_t i = registry->IndexOf(name);
  // An existing entry gets the new class in place, so registering twice leaves one entry for the
  // identifier.
  if (i >= 0)
    registry->SetClass(i, cls);
  else
    registry->Add(name, cls);
}

void UnregisterServiceClass(const Guid& iid) {
  const std::string name = GuidToString(iid);
  INamedClassList* registry = ServiceRegistry();
  if (!registry) return;
  const int32_t i = registry->IndexOf(name);
  // A name that is not listed is passed over, so unregistering twice does no harm.
  if (i >= 0) registry->Delete(i);
}

Ref<IErrorInfo> NewErrorInfo() {
  HostLink& link = HostState();
  // Once found, the routine is kept and the factory is not asked again; a failed lookup raises and
  // is repeated on the next call.
  if (!link.newErrorInfo) {
    if (Ref<IServiceFactory> factory = ServiceFactory())
      link.newErrorInfo = reinterpret_cast<NewErrorInfoProc>(factory->GetSharedProc("NewErrorInfo"));
    if (!link.newErrorInfo) throw Error("主机未提供NewErrorInfo例程，无法创建错误信息对象！");
  }
  IErrorInfo* info = nullptr;
  link.newErrorInfo(&info);
  if (!info) throw Error("主机的NewErrorInfo例程未返回错误信息对象！");
  // The caller receives the reference the routine handed out, with no extra count.
  return Ref<IErrorInfo>::Adopt(info);
}

// Raises on failure, as ReportManager and CodeDictService do. The getters built on
// AccessServiceLogged log instead and may answer null.
IGlobalAccess* GlobalAccess() { return AccessService<IGlobalAccess>(g_caches.globalAccess, "创建全局访问接口失败！"); }
ITaxNsrManager* TaxNsrManager() {
  return AccessServiceLogged<ITaxNsrManager>(g_caches.taxNsrManager, "创建纳税人管理接口失败！", "[TaxNsrManager]");
}
IJWRYNDSBTaxManager* TaxManager() {
  return AccessServiceLogged<IJWRYNDSBTaxManager>(g_caches.taxManager, "创建境外人员年度申报数据管理接口失败",
                                                  "[JWRYNDSBTaxMgr]");
}
ICZYManager* CZYManager() {
  return AccessServiceLogged<ICZYManager>(g_caches.czyManager, "创建操作员信息管理单元出错。", "[ICZYManager]");
}
IJWRYNDSBDeclareManager* DeclareManager() {
  return AccessServiceLogged<IJWRYNDSBDeclareManager>(g_caches.declareManager, "创建境外人员年度申报申报接口失败！",
                                                      "[JWRYNDSBDeclareManager]");
}
IReportManager* ReportManager() {
  return AccessService<IReportManager>(g_caches.reportManager, "创建报表管理服务接口失败！");
}
ICodeDictService* CodeDictService() {
  return AccessService<ICodeDictService>(g_caches.codeDictService, "创建编码字典访问接口失败！");
}
IReportFillModeManager* FillModeManager() {
  return AccessServiceLogged<IReportFillModeManager>(g_caches.fillModeManager, "创建填写报表模式管理接口失败！",
                                                     "[ReportFillModeManager]");
}
ITaxPayG3Manager* TaxPayG3Manager() {
  return AccessServiceLogged<ITaxPayG3Manager>(g_caches.taxPayG3Manager, "创建薪酬通知管理接口失败！",
                                               "[TaxPayG3Manager]");
}

// GlobalAccess raises rather than answering null, so its result is used directly here and in the
// getters below; CodeDictService behaves the same way.
Ref<IDBMechanism> DB() { return Required(GlobalAccess()->DBMechanism(), "IDBMechanism"); }
Ref<IBaseFuncs> BaseFuncs() { return Required(GlobalAccess()->BaseFuncs(), "IBaseFuncs"); }
Ref<IKjywrInfo> Agent() { return Required(GlobalAccess()->KjywrInfo(), "IKjywrInfo"); }
Ref<IPeriodVars> Period() { return Required(GlobalAccess()->PeriodVars(), "IPeriodVars"); }
Ref<IAppEnvironment> AppEnvironment() { return Required(GlobalAccess()->AppEnvironment(), "IAppEnvironment"); }
Ref<ISysConfig> SysConfig() { return Required(GlobalAccess()->SysConfig(), "ISysConfig"); }
Ref<IDeclareEnv> DeclareEnv() { return Required(GlobalAccess()->DeclareEnv(), "IDeclareEnv"); }
Ref<IUIService> UIService() { return Required(GlobalAccess()->UIService(), "IUIService"); }
Ref<IExcelService> ExcelService() { return Required(GlobalAccess()->ExcelService(), "IExcelService"); }
Ref<INetService> NetService() { return Required(GlobalAccess()->NetService(), "INetService"); }
Ref<ICAManager> CAManager() { return Required(GlobalAccess()->CAManager(), "ICAManager"); }
Ref<IBBLBCodeDict> BBLBDict() { return Required(CodeDictService()->BBLBDict(), "IBBLBCodeDict"); }
Ref<ISDXMCodeDict> SDXMDict() { return Required(CodeDictService()->SDXMDict(), "ISDXMCodeDict"); }
Ref<IFDFSCodeDict> FDFSDict() { return Required(CodeDictService()->FDFSDict(), "IFDFSCodeDict"); }
Ref<IYXLZJZECodeDict> DonationDict() { return Required(CodeDictService()->DonationDict(), "IYXLZJZECodeDict"); }
// This getter and the next two answer the general ICodeDict; the more specific name appears in the
// error text alone.
Ref<ICodeDict> ZZLXDict() { return Required(CodeDictService()->ZZLXDict(), "IZZLXCodeDict"); }
Ref<ICodeDict> GJDict() { return Required(CodeDictService()->GJDict(), "IGJCodeDict"); }
Ref<ICodeDict> FormulaDict() { return Required(CodeDictService()->FormulaDict(), "IJSGSLXCodeDict"); }
Ref<IJSGSCodeDict> TaxTables() { return Required(CodeDictService()->TaxTables(), "IJSGSCodeDict"); }

}  // namespace kq
