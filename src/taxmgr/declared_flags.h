// The declared flag of a summary comes from the agent's declaration list
// (the latest declaration of every month and category): a summary is
// declared when the declaration of its SDYF and BBLB has SBBZ 2. The list
// is reloaded by every summary load and kept for the summaries handed out
// between loads.
#pragma once

#include "kq/base/status.h"
#include "kq/managers.h"

namespace kq {

class DeclaredFlags {
 public:
  // Reloads the list with the register's LoadObjects: latest versions only,
  // every month and category, every flag except invalidated. A list that
  // cannot be read fails (no list is kept then): summaries shown as not
  // declared could be changed past the declared guard. A host without a
  // register has nothing declared.
  Status Reload();
  // IsDeclared of the summary from the list, when there is one.
  void ApplyTo(IJWRYNDSBTaxSummaryItem* summary) const;

 private:
  Ref<IJWRYNDSBDeclareInfos> infos_;  // absent until a reload
};

}  // namespace kq
