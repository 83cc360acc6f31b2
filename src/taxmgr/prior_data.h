// Reading the host's prior wage and bonus data (prior_data.cpp).
#pragma once

#include <string>

#include "kq/host/report_manager.h"

namespace kq {

// Loads the items of one report with the income item sdxm and the months
// first..last (of one taxpayer when nsrid is not empty) into items (created
// when null); false when the report cannot read them.
[[nodiscard]] bool ReadReportItems(IReportService* report, const std::string& sdxm, const std::string& first,
                                   const std::string& last, Ref<ITaxItems>& items, IProgressView* progress,
                                   const std::string& nsrid = "");

}  // namespace kq
