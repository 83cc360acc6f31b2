// The payment register: the stored batches (JWRYNDSBJKZB joined with their
// declarations in JWRYNDSBSBB) and their levy items (JWRYNDSBJKMX), read
// into the payment service's lists.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/host/tax_pay_service.h"
#include "kq/managers.h"

namespace kq::pay {

// The condition's filter text: " AND A.SDYF>='..' ", " AND A.SDYF<='..' ",
// " AND A.JKRQ>='yyyy-mm-dd' ", " AND A.JKRQ<='yyyy-mm-dd' ",
// " AND B.KKFKBZ=N ", each only when its bound is set, months quoted.
[[nodiscard]] Status GetSQLCondition(ITaxPayG3Condition* condition, std::string& text);
// The query of the agent's batches under the condition.
[[nodiscard]] Status GetLoadPCSQL(std::string& sql, ITaxPayG3Condition* condition);
// Appends the stored batches of the condition to items (emptied first), each
// with its levy items. A batch whose levy rows cannot be read is not added;
// those before it stay.
[[nodiscard]] Status LoadBatches(ITaxPayG3Condition* condition, ITaxPayG3PCItems* items);
// Appends the stored levy items of the batch to its levy list.
[[nodiscard]] Status LoadZSPMObjects(ITaxPayG3PCItem* item);
// The declaration manager's list of declarations (loaded on first use);
// raises kq::Error with the manager's reason when it cannot be had.
Ref<IJWRYNDSBDeclareInfos> DeclarationList();
// The report name (BBMC) of the batch's declaration in the declaration
// manager's list; empty when the list holds none of that serial.
std::string GetReportName(ITaxPayG3PCItem* item);

}  // namespace kq::pay
