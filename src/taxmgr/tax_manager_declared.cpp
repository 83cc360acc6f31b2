// The declared flag of a summary comes from the agent's declaration list
// (the latest declaration of every month and category): a summary is
// declared when the declaration of its SDYF and BBLB has SBBZ 2.
//
// The declaration list belongs to the declaration register, which is not
// part of the module yet. Until it is, the list stays absent and every
// summary is loaded as not declared; these two steps are where the register
// plugs in.
#include "src/taxmgr/tax_manager.h"

namespace kq {

// Reloads the declaration list with the register's LoadObjects: latest
// versions only, every month and category, every flag except invalidated.
void TJWRYNDSBTaxManager::ReloadDeclareInfos() {
  // Filled by the declaration register.
}

// IsDeclared from the declaration list, when there is one.
void TJWRYNDSBTaxManager::ApplyDeclaredFlag(IJWRYNDSBTaxSummaryItem* /*summary*/) {
  // Filled by the declaration register; without a list the flag is left as
  // it is (false for every summary the manager builds or loads).
}

}  // namespace kq
