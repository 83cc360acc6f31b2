// Amendment (修正申报): the month's settlement rows of a declared category are
// copied into a backup set and a new declaration row of type 1 opens the
// month again; revoking restores the backup set and deletes that row.
#pragma once

#include <cstdint>

#include "kq/base/status.h"
#include "kq/declare.h"
#include "kq/progress_view.h"
#include "src/declare/declare_manager.h"

namespace kq {

// Backs up the settlement rows as set XZCS + 1 and saves the amendment row,
// all in one transaction: it completes as a whole or leaves nothing.
[[nodiscard]] Status StartAmend(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IProgressView* view);
// Restores backup set xzcs of the record's month and category into the live
// tables and removes the set; in the caller's transaction when there is one.
[[nodiscard]] Status DoRecoveryAmendDetailData(IJWRYNDSBDeclareInfo* info, int32_t xzcs, IProgressView* view);
// Restores the amendment's backup set and deletes the amendment row, in one
// transaction: the previous version is current again, or nothing changed.
[[nodiscard]] Status RevokeAmend(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IProgressView* view);

}  // namespace kq
