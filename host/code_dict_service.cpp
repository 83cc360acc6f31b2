/*
 * Builds all the dictionary objects in one go on the first request and hands out the same objects
 * afterwards. Each accessor calls Load before it returns its field, and the objects share one set
 * of host values.
 */
#include "host/code_dict_service.h"

#include "host/code_dict.h"
#include "host/host_services.h"
#include "host/tax_table_dict.h"

namespace kq::host {

CodeDictService::CodeDictService(std::shared_ptr<const HostDictionaries> dicts) : dicts_(std::move(dicts)) {}

void CodeDictService::Load() {
  if (loaded_) return;
  if (!dicts_) dicts_ = CurrentDictionaries();
  zzlx_ = MakeRef<ZZLXCodeDict>(dicts_);
  sdxm_ = MakeRef<SDXMCodeDict>(dicts_);
  gj_ = MakeRef<PlainCodeDict>(dicts_, &HostDictionaries::countries);
  formula_ = MakeRef<PlainCodeDict>(dicts_, &HostDictionaries::formulaKinds);
  taxTables_ = MakeRef<TaxTableDict>(dicts_);
  fdfs_ = MakeRef<FDFSCodeDict>(dicts_);
  donation_ = MakeRef<DonationCodeDict>(dicts_);
  bblb_ = MakeRef<BBLBCodeDict>(dicts_);
  // Set last: if a step above throws, the next accessor call runs Load again.
  loaded_ = true;
}

Ref<ICodeDict> CodeDictService::ZZLXDict() { Load(); return zzlx_; }
Ref<ISDXMCodeDict> CodeDictService::SDXMDict() { Load(); return sdxm_; }
Ref<ICodeDict> CodeDictService::GJDict() { Load(); return gj_; }
Ref<ICodeDict> CodeDictService::FormulaDict() { Load(); return formula_; }
Ref<IJSGSCodeDict> CodeDictService::TaxTables() { Load(); return taxTables_; }
Ref<IFDFSCodeDict> CodeDictService::FDFSDict() { Load(); return fdfs_; }
Ref<IYXLZJZECodeDict> CodeDictService::DonationDict() { Load(); return donation_; }
Ref<IBBLBCodeDict> CodeDictService::BBLBDict() { Load(); return bblb_; }

// Detach gives up the reference without releasing it, so the caller owns the new service.
IUnknown* CreateCodeDictService() { return MakeRef<CodeDictService>().Detach(); }

}  // namespace kq::host
