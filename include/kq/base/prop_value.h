// The generic conversions between property values of different kinds (the
// rules of a variant type), used when a value moves between properties.
#pragma once

#include <string>

#include "kq/base/business_object.h"

#pragma GCC visibility push(default)

namespace kq {

// Booleans, tristates and other enumerations: values named by ordinal.
bool IsOrdinalKind(PropKind kind);
// The value's name ("True", "ALL", ...); the number when it has none.
std::string OrdinalName(const PropDescriptor& prop, int64_t ordinal);
// The ordinal named name (any letter case); raises kq::PropConvertError
// ("Invalid property element: %s") for a name the type does not have.
int64_t OrdinalFromName(const PropDescriptor& prop, const std::string& name);

// v in the representation of the property's kind: int64_t for integers and
// ordinals, double for floating point and dates, Currency for amounts,
// std::string for texts and sets. Raises kq::ConvertError when v does not
// convert and kq::RangeError when it does not fit.
PropValue ConvertPropValue(const PropValue& v, const PropDescriptor& prop);

// The exact amount of a decimal text; four decimals, further ones rounded
// half to even. Raises like ConvertPropValue.
Currency TextToAmount(const std::string& s);

// The generic text of a value: integers in decimal, floating point with up to
// fifteen significant digits, amounts with up to four decimals ("1234.5").
std::string PropValueText(const PropValue& v);

}  // namespace kq

#pragma GCC visibility pop
