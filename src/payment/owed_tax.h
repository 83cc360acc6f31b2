// The owed-tax download ("6043"): the accepted, unpaid declarations of a
// range of months asked of the bureau, and its owed-tax file turned into one
// batch per declaration with one levy item per owed tax item. Nothing is
// written to the database.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/host/tax_pay_service.h"
#include "kq/progress_view.h"

namespace kq::pay {

// What the query found.
enum class OwedQuery { kSent, kNothingEligible };

// The serials of the eligible declarations (accepted, not deducted or
// deduction failed, month within the condition's SDYF_Q..SDYF_Z compared as
// text) joined by ",".
std::string EligibleSerials(ITaxPayG3Condition* condition);
// The range message of the condition's months: 2006002 for two months,
// 2006003 for one.
Status RangeMessage(ITaxPayG3Condition* condition);

// Sends the query and names the owed-tax file it brought. With nothing
// eligible, *found is kNothingEligible and the answer is the range message;
// a failed send answers the network service's error; a reply without the
// head or without a file the range message.
[[nodiscard]] Status DoDownLoadMX(ITaxPayG3Condition* condition, std::string& fileName, IProgressView* progress,
                                  OwedQuery* found);
// Reads the owed-tax file into items (emptied first). An entry without a
// serial, or whose declaration is not in the declaration manager's list, is
// skipped (the latter logged); the others still count.
[[nodiscard]] Status DoSaveMX(ITaxPayG3Condition* condition, const std::string& fileName, IProgressView* progress,
                              ITaxPayG3PCItems* items);

}  // namespace kq::pay
