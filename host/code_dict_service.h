// ICodeDictService: the host's code dictionaries and tax tables, read from
// the data folder when the service is first asked for one.
#pragma once

#include <memory>

#include "host/dictionaries.h"
#include "kq/host/code_dict.h"

namespace kq::host {

class CodeDictService : public RefCounted<ICodeDictService> {
 public:
  // Without values: the running host's (CurrentDictionaries) at first use.
  explicit CodeDictService(std::shared_ptr<const HostDictionaries> dicts = nullptr);

  Ref<ICodeDict> ZZLXDict() override;
  Ref<ISDXMCodeDict> SDXMDict() override;
  Ref<ICodeDict> GJDict() override;
  Ref<ICodeDict> FormulaDict() override;
  Ref<IJSGSCodeDict> TaxTables() override;
  Ref<IFDFSCodeDict> FDFSDict() override;
  Ref<IYXLZJZECodeDict> DonationDict() override;
  Ref<IBBLBCodeDict> BBLBDict() override;

 private:
  // Reads the values and makes the dictionaries once; raises kq::Error
  // naming the data file when they cannot be read.
  void Load();

  std::shared_ptr<const HostDictionaries> dicts_;
  bool loaded_ = false;
  Ref<IZZLXCodeDict> zzlx_;
  Ref<ISDXMCodeDict> sdxm_;
  Ref<ICodeDict> gj_;
  Ref<ICodeDict> formula_;
  Ref<IJSGSCodeDict> taxTables_;
  Ref<IFDFSCodeDict> fdfs_;
  Ref<IYXLZJZECodeDict> donation_;
  Ref<IBBLBCodeDict> bblb_;
};

}  // namespace kq::host
