// Service access: the host's entry table, the factory, the registry, the
// accessors with their caches, and NewErrorInfo.
#pragma once

#include <string>

#include "kq/error_info.h"
#include "kq/host/code_dict.h"
#include "kq/host/debugger.h"
#include "kq/host/global_access.h"
#include "kq/host/report_manager.h"
#include "kq/host/service_factory.h"
#include "kq/host/tax_pay_service.h"
#include "kq/host/taxpayer.h"
#include "kq/managers.h"

namespace kq {

// Whether the host published its entry table (looked up when the module loads).
bool HostTablePresent();
// Looks the host's entry table up again and drops the registry, the
// NewErrorInfo address and the accessor caches. The module does this once
// when it loads; it is also the hook for programs that link the frame
// statically and start a host after their own start (the unit tests).
void RebindHost();
// Calls entry 0 anew; null when the host published no table.
Ref<IServiceFactory> ServiceFactory();
// The named class list 389, fetched once; null without a factory.
INamedClassList* ServiceRegistry();
// Releases the registry (the module's unload).
void DropServiceRegistry();

void RegisterServiceClass(const Guid& iid, const ServiceClass* cls);
void UnregisterServiceClass(const Guid& iid);

// A new error information from the host routine "NewErrorInfo" (raises
// kq::Error when the host offers none).
Ref<IErrorInfo> NewErrorInfo();

// The accessors. Those marked "logs" report a failure through the log under
// their log name and return what the cache holds (null on a first failure);
// the others raise kq::Error with their failure message.
IGlobalAccess* GlobalAccess();                  // raises "创建全局访问接口失败！"
ITaxNsrManager* TaxNsrManager();                // logs "[TaxNsrManager]"
IJWRYNDSBTaxManager* TaxManager();              // logs "[JWRYNDSBTaxMgr]"
ICZYManager* CZYManager();                      // logs "[ICZYManager]"
IJWRYNDSBDeclareManager* DeclareManager();      // logs "[JWRYNDSBDeclareManager]"
IReportManager* ReportManager();                // raises "创建报表管理服务接口失败！"
ICodeDictService* CodeDictService();            // raises "创建编码字典访问接口失败！"
IReportFillModeManager* FillModeManager();      // logs "[ReportFillModeManager]"
ITaxPayG3Manager* TaxPayG3Manager();            // logs "[TaxPayG3Manager]"

// Services fetched from IGlobalAccess or ICodeDictService on every use.
// Each raises kq::Error when the host answers none.
Ref<IDBMechanism> DB();
Ref<IBaseFuncs> BaseFuncs();
Ref<IKjywrInfo> Agent();
Ref<IPeriodVars> Period();
Ref<IAppEnvironment> AppEnvironment();
Ref<ISysConfig> SysConfig();
Ref<IDeclareEnv> DeclareEnv();
Ref<IUIService> UIService();
Ref<IExcelService> ExcelService();
Ref<INetService> NetService();
Ref<ICAManager> CAManager();
Ref<IBBLBCodeDict> BBLBDict();
Ref<ISDXMCodeDict> SDXMDict();
Ref<IFDFSCodeDict> FDFSDict();
Ref<IYXLZJZECodeDict> DonationDict();
Ref<ICodeDict> ZZLXDict();
Ref<ICodeDict> GJDict();
Ref<ICodeDict> FormulaDict();
Ref<IJSGSCodeDict> TaxTables();

}  // namespace kq
