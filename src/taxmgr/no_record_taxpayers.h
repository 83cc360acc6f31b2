// The taxpayers who still lack an annual summary (LoadNoRecordNsrItems):
// those of the register who qualify for filing and have no annual summary
// of the agent for the year before the declaration month's year.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/records.h"

namespace kq {

// Adds them to taxpayers (created by the register when null); a failed
// query fails with its statement (taxpayers then holds those found before).
Status LoadNoRecordTaxpayers(const std::string& sdyf, Ref<INsrItems>& taxpayers);

}  // namespace kq
