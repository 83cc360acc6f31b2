// ITaxNsrManager: the host's register of taxpayers (table NSRJCXXZB).
#pragma once

#include "kq/host/taxpayer.h"

namespace kq::host {

class TaxNsrManager : public RefCounted<ITaxNsrManager> {
 public:
  TaxNsrManager() = default;
  // The lists are read anew on every call, in the order the taxpayers were
  // entered. A failed statement raises kq::DatabaseError.
  Ref<INsrItems> AgentTaxpayers() override;  // of the current agent
  Ref<INsrItems> AllTaxpayers() override;    // of every agent
  Ref<INsrItems> NewList() override;
  // Sets NSRSBH of every taxpayer with that document type and number: 0
  // when one was set, 1 when there is no such taxpayer, -1 when the
  // statement failed.
  [[nodiscard]] int32_t SetIdentificationNumber(const std::string& zzlx, const std::string& zzhm,
                                  const std::string& nsrsbh) override;
};

}  // namespace kq::host
