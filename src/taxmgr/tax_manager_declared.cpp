// The declared flag of a summary comes from the agent's declaration list
// (the latest declaration of every month and category): a summary is
// declared when the declaration of its SDYF and BBLB has SBBZ 2.
#include "kq/error_info.h"
#include "src/frame/services.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {
constexpr int32_t kDeclared = 2;
}  // namespace

// Reloads the declaration list with the register's LoadObjects: latest
// versions only, every month and category, every flag except invalidated.
// A list that cannot be read fails the load: summaries shown as not
// declared could be changed past the declared guard.
Status TJWRYNDSBTaxManager::ReloadDeclareInfos() {
  declareInfos_.reset();
  IJWRYNDSBDeclareManager* declare = DeclareManager();
  if (!declare) return Status::Ok();  // no register in this host: nothing is declared
  Ref<IJWRYNDSBDeclareInfos> infos;
  // The register's answer names its own failure (another service's LastError).
  if (declare->LoadObjects(infos, true, "", "", -1, -1, -1, "") != 0)
    return Status::Error(kErrCaught, "[TJWRYNDSBTaxManager.ReloadDeclareInfos]" +
                                         declare->LastError()->GetErrorMessage());
  declareInfos_ = infos;
  return Status::Ok();
}

// IsDeclared from the declaration list, when there is one.
void TJWRYNDSBTaxManager::ApplyDeclaredFlag(IJWRYNDSBTaxSummaryItem* summary) {
  if (!declareInfos_) return;
  Ref<IJWRYNDSBDeclareInfo> info = declareInfos_->FindBySDYFBBLB(summary->GetSDYF(), summary->GetBBLB());
  summary->SetIsDeclared(info && info->GetSBBZ() == kDeclared);
}

}  // namespace kq
