/*
 * Every access goes through one look-up by property name, which yields the object and index that
 * GetPropValue and SetPropValue take. The typed readers then demand the variant alternative of
 * their kind and raise kq::Error for another one, while Text falls back to a textual form.
 */
#include "src/payment/pay_values.h"

#include <cmath>
#include <ctime>
#include <variant>

#include "kq/base/business_object.h"
#include "kq/base/prop_value.h"
#include "kq/errors.h"

namespace kq::pay {
namespace {

struct Slot {
  TBusinessObject* object;
  int32_t index;
};

Slot Find(IBusinessObject* object, const char* name) {
  // A null object and an unknown name both end as index -1, so both raise the same error and
  // callers need no null check.
  TBusinessObject* own = object ? object->GetObject() : nullptr;
  const int32_t index = own ? own->IndexOfPropNamed(name) : -1;
  if (index < 0) throw Error(std::string("缴款对象缺少属性") + name + "。");
  return {own, index};
}

PropValue Get(IBusinessObject* object, const char* name) {
  Slot slot = Find(object, name);
  return slot.object->GetPropValue(slot.index);
}

void Set(IBusinessObject* object, const char* name, const PropValue& value) {
  Slot slot = Find(object, name);
  slot.object->SetPropValue(slot.index, value);
}

}  // namespace

std::string Text(IBusinessObject* object, const char* name) {
  const PropValue v = Get(object, name);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return PropValueText(v);
}

int32_t Integer(IBusinessObject* object, const char* name) {
  const PropValue v = Get(object, name);
  // PropValue carries integers as int64_t, so this narrows to 32 bits; SetInteger widens for the
  // same reason.
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<int32_t>(*i);
  throw Error(std::string("缴款对象的属性") + name + "不是整数。");
}

Currency Amount(IBusinessObject* object, const char* name) {
  const PropValue v = Get(object, name);
  if (const auto* c = std::get_if<Currency>(&v)) return *c;
  throw Error(std::string("缴款对象的属性") + name + "不是金额。");
}

DateTime Date(IBusinessObject* object, const char* name) {
  const PropValue v = Get(object, name);
  // A DateTime is a plain double here, so any property held as a double passes as a date.
  if (const auto* d = std::get_if<double>(&v)) return *d;
  throw Error(std::string("缴款对象的属性") + name + "不是日期。");
}

void SetText(IBusinessObject* object, const char* name, const std::string& value) { Set(object, name, value); }
void SetInteger(IBusinessObject* object, const char* name, int32_t value) {
  Set(object, name, static_cast<int64_t>(value));
}
void SetAmount(IBusinessObject* object, const char* name, Currency value) { Set(object, name, value); }
void SetDate(IBusinessObject* object, const char* name, DateTime value) { Set(object, name, value); }

std::string DateColumn(DateTime date) { return FormatDateTime("yyyy-mm-dd", date); }

DateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The date and the time of day add up to one value. tm counts years from 1900 and months from 0,
  // so tm_year 124 with tm_mon 0 encodes as 2024, month 1.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace kq::pay
