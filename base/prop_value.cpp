/*
 * Converts loosely typed property values to the type that a property's descriptor asks for, and
 * back to text. ConvertPropValue picks a helper by the kind of the property, and the helper then
 * looks at which type the value holds now. Numbers convert directly, with rounding and range
 * checks; texts are parsed. A number that does not fit raises RangeError, and a text that cannot
 * be read raises a conversion error.
 */
#include "kq/base/prop_value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

#include "kq/base/date_parse.h"
#include "kq/base/decimal_text.h"
#include "kq/base/format.h"
#include "kq/base/text.h"
#include "kq/errors.h"

namespace kq {
namespace {

const std::vector<std::string>& OrdinalNames(const PropDescriptor& prop) {
  static const std::vector<std::string> kBoolean = {"False", "True"};
  static const std::vector<std::string> kTristate = {"ALL", "NO", "YES"};  // -1, 0, 1
  switch (prop.kind) {
    case PropKind::Boolean: return kBoolean;
    case PropKind::Tristate: return kTristate;
    default: return prop.enumNames;
  }
}
// The ordinal of the first name. For a tristate, "ALL" at index 0 is -1, so index and ordinal
// differ by this base.
int64_t OrdinalBase(const PropDescriptor& prop) { return prop.kind == PropKind::Tristate ? -1 : 0; }

// A whole number rounded half to even from ten-thousandths.
int64_t RoundCurrency(Currency c) {
  // 2.5 is raw 25000: q is 2, twice the rest is 10000, a tie, and q is even, so it stays 2. 3.5
  // gives q 3, odd, and goes to 4; -3.5 goes to -4.
  int64_t q = c.raw / 10000;
  const int64_t r = c.raw % 10000;
  const int64_t twice = 2 * (r < 0 ? -r : r);
  if (twice > 10000 || (twice == 10000 && (q & 1) != 0)) q += c.raw < 0 ? -1 : 1;
  return q;
}

int64_t CheckedRound(double x) {
  const double r = std::nearbyint(x);  // ties to even in the default rounding mode
  // The upper bound is exclusive because 2^63 exists as a double but not as an int64_t. NaN fails
  // both comparisons, and the negation turns that into an error too.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw RangeError(Format("%g is out of range", x));
  return static_cast<int64_t>(r);
}

int64_t ToInteger(const PropValue& v) {
  if (auto p = std::get_if<int64_t>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return CheckedRound(*p);
  if (auto p = std::get_if<Currency>(&v)) return RoundCurrency(*p);
  const std::string& s = std::get<std::string>(v);
  int64_t out = 0;
  switch (ParseScaledDecimal(s, 0, out)) {
    case DecimalStatus::Ok: return out;
    case DecimalStatus::OutOfRange: throw RangeError(Format("'%s' is out of range", s.c_str()));
    case DecimalStatus::NotNumber: break;
  }
  throw ConvertError(Format("'%s' is not a valid integer value", s.c_str()));
}

bool ParseDouble(const std::string& s, double& out) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  // from_chars accepts a minus sign but no plus, so the plus is skipped here.
  if (b < e && s[b] == '+') ++b;
  const auto r = std::from_chars(s.data() + b, s.data() + e, out);
  // The number must fill the whole trimmed text: "1.5x" and a blank text both fail.
  return b < e && r.ec == std::errc() && r.ptr == s.data() + e;
}

double ToDouble(const PropValue& v, PropKind kind) {
  if (auto p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<Currency>(&v)) return p->ToDouble();
  const std::string& s = std::get<std::string>(v);
  double out = 0;
  if (ParseDouble(s, out)) return out;
  if (kind != PropKind::Float) {
    // For date and time kinds, text that is no plain number gets a second try as a date. NaN
    // serves as the default because no real date compares as NaN.
    const DateTime d = ParseDateTimeDef(s, NAN);
    if (!std::isnan(d)) return d;
  }
  throw ConvertError(Format("'%s' is not a valid floating point value", s.c_str()));
}

Currency ToCurrency(const PropValue& v) {
  if (auto p = std::get_if<int64_t>(&v)) {
    // The raw value counts ten-thousandths, so the whole number must still fit after multiplying
    // by 10000.
    if (*p > INT64_MAX / 10000 || *p < INT64_MIN / 10000) throw RangeError("Currency value out of range");
    return Currency::FromInt(*p);
  }
  if (auto p = std::get_if<double>(&v)) {
    // Times 10000 this bound is just below the int64_t limit. The negated comparison also rejects
    // NaN.
    if (!(std::fabs(*p) < 922337203685477.0)) throw RangeError("Currency value out of range");
    return Currency::FromDouble(*p);
  }
  if (auto p = std::get_if<Currency>(&v)) return *p;
  const std::string& s = std::get<std::string>(v);
  int64_t raw = 0;
  // Four decimal places, the scale of the raw value: "12.5" becomes 125000.
  switch (ParseScaledDecimal(s, 4, raw)) {
    case DecimalStatus::Ok: return Currency::FromRaw(raw);
    case DecimalStatus::OutOfRange: throw RangeError(Format("'%s' is out of range", s.c_str()));
    case DecimalStatus::NotNumber: break;
  }
  throw ConvertError(Format("'%s' is not a valid floating point value", s.c_str()));
}

int64_t ToOrdinal(const PropValue& v, const PropDescriptor& prop) {
  // A text must be one of the names, so "1" is not accepted for a Boolean although the number 1
  // is.
  if (auto p = std::get_if<std::string>(&v)) return OrdinalFromName(prop, *p);
  const int64_t n = ToInteger(v);
  // Rounding comes first, so 0.4 is false; after that, anything but zero is true.
  if (prop.kind == PropKind::Boolean) return n != 0 ? 1 : 0;
  const int64_t base = OrdinalBase(prop);
  const int64_t count = static_cast<int64_t>(OrdinalNames(prop).size());
  if (n < base || n >= base + count) throw RangeError(Format("%lld is out of range", static_cast<long long>(n)));
  return n;
}

}  // namespace

bool IsOrdinalKind(PropKind kind) {
  return kind == PropKind::Boolean || kind == PropKind::Tristate || kind == PropKind::Enum;
}

std::string OrdinalName(const PropDescriptor& prop, int64_t ordinal) {
  const std::vector<std::string>& names = OrdinalNames(prop);
  const int64_t i = ordinal - OrdinalBase(prop);
  if (i >= 0 && i < static_cast<int64_t>(names.size())) return names[static_cast<size_t>(i)];
  // An ordinal without a name is shown as its number, but OrdinalFromName does not read such a
  // number back unless a name matches it.
  return std::to_string(ordinal);
}

int64_t OrdinalFromName(const PropDescriptor& prop, const std::string& name) {
  const std::vector<std::string>& names = OrdinalNames(prop);
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name)) return static_cast<int64_t>(i) + OrdinalBase(prop);
  throw PropConvertError(Format("Invalid property element: %s", name.c_str()));
}

PropValue ConvertPropValue(const PropValue& v, const PropDescriptor& prop) {
  switch (prop.kind) {
    case PropKind::Integer: {
      const int64_t n = ToInteger(v);
      // The value is held as an int64_t either way; an Integer property only narrows the range to
      // 32 bits.
      if (n < INT32_MIN || n > INT32_MAX) throw RangeError(Format("%lld is out of range", static_cast<long long>(n)));
      return n;
    }
    case PropKind::Int64: return ToInteger(v);
    case PropKind::Boolean:
    case PropKind::Tristate:
    case PropKind::Enum: return ToOrdinal(v, prop);
    case PropKind::Float:
    case PropKind::Date:
    case PropKind::Time:
    case PropKind::DateTime: return ToDouble(v, prop.kind);
    case PropKind::Currency: return ToCurrency(v);
    case PropKind::Text:
    case PropKind::Set: return PropValueText(v);
    case PropKind::Interface: break;
  }
  return v;
}

Currency TextToAmount(const std::string& s) { return ToCurrency(s); }

std::string PropValueText(const PropValue& v) {
  if (auto p = std::get_if<int64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&v)) return Format("%.15g", *p);
  if (auto p = std::get_if<Currency>(&v)) {
    // The sign is written apart because the whole part may be zero: raw -5000 gives "-", "0" and
    // "5000", which ends as -0.5. Dividing before negating keeps the lowest raw value from
    // overflowing.
    std::string s = Format("%s%lld.%04lld", p->raw < 0 ? "-" : "",
                           static_cast<long long>(p->raw < 0 ? -(p->raw / 10000) : p->raw / 10000),
                           static_cast<long long>(p->raw < 0 ? -(p->raw % 10000) : p->raw % 10000));
    while (s.back() == '0') s.pop_back();
    // Stripping zeros stops at the point, so 100.0000 becomes "100." and then "100", with the
    // zeros of the whole part intact.
    if (s.back() == '.') s.pop_back();
    return s;
  }
  return std::get<std::string>(v);
}

}  // namespace kq
