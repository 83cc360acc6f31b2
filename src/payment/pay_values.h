// The values of the payment service's objects (batches, levy items, the
// condition and the payer), read and written by property name as their own
// kinds. The objects are the host's, built on the shared business-object
// base; a value the object does not have raises kq::Error naming it.
#pragma once

#include <string>

#include "kq/business_object.h"
#include "kq/currency.h"
#include "kq/datetime.h"

namespace kq::pay {

std::string Text(IBusinessObject* object, const char* name);
int32_t Integer(IBusinessObject* object, const char* name);
Currency Amount(IBusinessObject* object, const char* name);
DateTime Date(IBusinessObject* object, const char* name);

void SetText(IBusinessObject* object, const char* name, const std::string& value);
void SetInteger(IBusinessObject* object, const char* name, int32_t value);
void SetAmount(IBusinessObject* object, const char* name, Currency value);
void SetDate(IBusinessObject* object, const char* name, DateTime value);

// A date as the payment tables hold it: "yyyy-mm-dd".
std::string DateColumn(DateTime date);
// The local date and time now, to the second (a batch's payment date).
DateTime LocalNow();

}  // namespace kq::pay
