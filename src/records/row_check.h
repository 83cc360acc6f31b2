// The filing rules of one detail row of a summary (the summary's row check).
#pragma once

#include <string>

#include "kq/records.h"

namespace kq {

// True when the row passes. On failure field names the column that failed
// (empty for the day count) and message the text to show; when the wage
// report has no item for a row that should have one, both are left as they
// were. Errors of the host's services pass to the caller.
[[nodiscard]] bool CheckDetailRow(IJWRYNDSBTaxSummaryItem* summary, IJWRYNDSBTaxDetailItem* row, std::string& field,
                    std::string& message);

}  // namespace kq
