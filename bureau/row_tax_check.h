// The arithmetic of one row of the withholding report: no negative amount
// of tax, a rate and quick deduction that are a bracket of the tax table of
// the row's period, and a tax payable no more than the table applied to the
// taxable amount (it is less when only the days in the country are taxed).
// A wage row's rate is also the bracket of its taxable amount.
#pragma once

#include <string>

#include "bureau/rate_table.h"
#include "bureau/received_declaration.h"

namespace kq::bureau {

// Empty when the row's tax is the table's; else what is wrong, naming the row.
std::string RowTaxProblem(const DeclarationRow& row, const RateTables& rates);

}  // namespace kq::bureau
