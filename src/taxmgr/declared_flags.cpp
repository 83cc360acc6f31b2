/*
 * Loads the declaration list and marks summaries from it. Reload drops the old list before asking
 * for a new one, so after a failure ApplyTo leaves a summary's flag as it was.
 */
#include "src/taxmgr/declared_flags.h"

#include "kq/error_info.h"
#include "src/frame/services.h"

namespace kq {

namespace {
constexpr int32_t kDeclared = 2;
}  // namespace

Status DeclaredFlags::Reload() {
  infos_.reset();
  IJWRYNDSBDeclareManager* declare = DeclareManager();
  if (!declare) return Status::Ok();
  Ref<IJWRYNDSBDeclareInfos> infos;
  // The register's answer names its own failure (another service's LastError).
  if (declare->LoadObjects(infos, true, "", "", -1, -1, -1, "") != 0)
    return Status::Error(kErrCaught, "[TJWRYNDSBTaxManager.ReloadDeclareInfos]" +
                                         declare->LastError()->GetErrorMessage());
  infos_ = infos;
  return Status::Ok();
}

void DeclaredFlags::ApplyTo(IJWRYNDSBTaxSummaryItem* summary) const {
  if (!infos_) return;
  Ref<IJWRYNDSBDeclareInfo> info = infos_->FindBySDYFBBLB(summary->GetSDYF(), summary->GetBBLB());
  // With a list loaded, a month and category that has no declaration clears the flag.
  summary->SetIsDeclared(info && info->GetSBBZ() == kDeclared);
}

}  // namespace kq
