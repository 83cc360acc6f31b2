// The small text forms of the TaxML files and the envelope.
#pragma once

#include <string>

#include "kq/currency.h"
#include "kq/datetime.h"

namespace kq {

inline constexpr const char* kCrLf = "\r\n";
inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A host setting the files need (ISysConfig); raises kq::Error naming it
// when the host has none.
std::string RequiredSetting(const std::string& name);
// The TaxML data namespace and the XML Schema-instance one.
std::string TaxMLNamespace();
std::string XsiNamespace();

// "<name>value</name>"; the value as given (escape free text first).
std::string Elem(const char* name, const std::string& value);
// Free text as XML character data (the host's escaping routine).
std::string Escaped(const std::string& text);
std::string Trimmed(const std::string& text);
// The shortest decimal form of an amount: no trailing zeros, "0" for zero.
std::string Shortest(Currency value);
// At most fifteen significant digits, no trailing zeros.
std::string Shortest15(double value);
// The pattern "#0.0": one decimal, rounded half away from zero.
std::string OneDecimal(Currency value);
// A rate in percent as a fraction (20 gives 0.2), to four decimals.
Currency RateFraction(Currency percent);
// "yyyy-mm-dd".
std::string DateText(DateTime d);

}  // namespace kq
