// Shared by the records tests: the reference host on the project's data, and
// amounts read and written with all four decimals.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "kq/business_object.h"
#include "kq/currency.h"
#include "kq/host/report_manager.h"

namespace kq::test {

// Starts the reference host (in-memory database, a temporary working
// folder) with the given current tax month on the project's data folder, or
// on dataDir when given.
void StartRecordsHost(const std::string& currentMonth = "201906", const std::string& dataDir = "");
// Stops it (the records tests own the one host of their program).
void StopRecordsHost();
// What the host's log holds (kq.log in the working folder); ClearHostLog empties it.
std::string HostLogText();
void ClearHostLog();

// "1086.6667" as an exact amount.
Currency Amount(const std::string& text);
// An amount property's stored value (all four decimals) and its text "0.0000".
Currency AmountProp(IBusinessObject* object, const std::string& name);
std::string AmountText(Currency value);

using Fields = std::initializer_list<std::pair<const char*, const char*>>;
// Writes each field by property name from its text.
void SetFields(IBusinessObject* object, Fields fields);

// A wage item of the host's wage report with the given amounts (by property name).
Ref<ITaxItem> NewWageItem(Fields fields);

}  // namespace kq::test
