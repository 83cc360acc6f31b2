// Reading the host's prior wage and bonus data: what its wage return and
// bonus return hold for the months of a settlement (prior_data.cpp).
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/host/report_manager.h"

namespace kq {

// Which of the host's returns.
enum class PriorKind { Wage, Bonus };

// The items of the kind's return for the months first..last (of one taxpayer
// when nsrid is not empty) into items (created when null). A return that
// cannot read them fails with 1000002 naming the return; items then holds
// nothing to assemble from.
Status LoadPriorData(PriorKind kind, const std::string& first, const std::string& last, Ref<ITaxItems>& items,
                     IProgressView* progress, const std::string& nsrid = "");

// January of the year before the month's year: where a bulk load of prior
// data starts, so that every tax year a declaration month can settle is in.
std::string JanuaryBefore(const std::string& month);

}  // namespace kq
