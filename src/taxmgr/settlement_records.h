// The records of a settlement as the manager makes them: a summary with its
// empty wage list, bonus item and row collection, and a detail row.
#pragma once

#include "kq/records.h"

namespace kq {

// A new summary; raises when the host's returns cannot make its items.
Ref<IJWRYNDSBTaxSummaryItem> NewSummaryRecord();
Ref<IJWRYNDSBTaxDetailItem> NewDetailRecord();

// What row assembly makes its new rows with.
using DetailFactory = Ref<IJWRYNDSBTaxDetailItem> (*)();

}  // namespace kq
