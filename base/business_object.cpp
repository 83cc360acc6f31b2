/*
 * Reads, writes, copies and clears an object's properties through a list of descriptors, each with
 * a name, a kind and its accessors. Properties are found by name without regard to ASCII case,
 * then handled by their index in Props(). Written values are converted to the property's kind
 * unless they already have the kept type, and text first goes through a reading step that depends
 * on the kind. Properties that cannot be read or written are skipped quietly, while a failed
 * conversion throws.
 */
#include "kq/base/business_object.h"

#include "kq/base/date_parse.h"
#include "kq/base/format.h"
#include "kq/base/prop_value.h"
#include "kq/base/text.h"
#include "kq/errors.h"

namespace kq {
namespace {

// The flag alone is not enough: the accessor must be set too, since callers go on to invoke it.
bool CanRead(const PropDescriptor& p) { return p.readable && p.get; }
bool CanWrite(const PropDescriptor& p) { return p.writable && p.set; }

int32_t TypeCode(PropKind kind) {
  switch (kind) {
    case PropKind::Integer: return kTypeInteger;
    case PropKind::Int64: return kTypeInt64;
    case PropKind::Text: return kTypeText;
    case PropKind::Float: return kTypeFloat;
    case PropKind::Currency: return kTypeCurrency;
    case PropKind::Date: return kTypeDate;
    case PropKind::Time: return kTypeTime;
    case PropKind::DateTime: return kTypeDateTime;
    // Booleans and tristates report the enum code, so the code alone does not tell the three
    // apart.
    case PropKind::Boolean:
    case PropKind::Tristate:
    case PropKind::Enum: return kTypeEnum;
    case PropKind::Set: return kTypeSet;
    case PropKind::Interface: return kTypeInterface;
  }
  return kTypeUnknown;
}

// The type label of a conversion, named in its error message.
const char* Label(PropKind kind) {
  switch (kind) {
    case PropKind::Integer:
    case PropKind::Int64: return "整型";
    case PropKind::Text: return "文本";
    case PropKind::Boolean: return "布尔";
    case PropKind::Tristate: return "三态";
    case PropKind::Enum: return "枚举";
    case PropKind::DateTime: return "日期/时间";
    case PropKind::Date: return "日期";
    case PropKind::Time: return "时间";
    case PropKind::Float:
    case PropKind::Currency: return "金额";
    case PropKind::Set:
    case PropKind::Interface: break;
  }
  // A null label marks a kind that takes no text; SetPropFromText then returns without a change.
  return nullptr;
}

// Amount text as people type it: "￥1,234.50", " 12 ", "".
std::string CleanAmountText(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    // Commas are dropped wherever they stand, so "1,234.50" becomes "1234.50" and grouping is not
    // checked.
    if (text[i] == ',') continue;
    if (text.compare(i, 3, "\xEF\xBF\xA5") == 0) {  // "￥"
      // The sign is three bytes in UTF-8: two are skipped here and the third by the loop's own
      // step.
      i += 2;
      continue;
    }
    s += text[i];
  }
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  s = s.substr(b, e - b);
  // Blank text counts as zero, so emptying an amount field sets 0 and raises no format error.
  return s.empty() ? "0.0" : s;
}

// The value that text gives the property, before the generic conversion.
// Whether v holds the value a property of the kind keeps, so that the
// conversion would only copy it.
bool KeptAsIs(const PropValue& v, PropKind kind) {
  switch (kind) {
    case PropKind::Currency: return std::holds_alternative<Currency>(v);
    case PropKind::Int64: return std::holds_alternative<int64_t>(v);
    case PropKind::Text: return std::holds_alternative<std::string>(v);
    default: return false;
  }
}

// Gives an ordinal as int64_t, a date as a day count, an amount as Currency or double, and other
// kinds as the unchanged text. The result may still need ConvertPropValue, which SetPropFromText
// applies when KeptAsIs says no.
PropValue TextToValue(const PropDescriptor& prop, const std::string& text) {
  switch (prop.kind) {
    case PropKind::Boolean: {
      const std::string u = AsciiUpper(text);
      if (u == "1" || u == "TRUE") return int64_t{1};
      if (u == "0" || u == "FALSE") return int64_t{0};
      // The fixed words are tried first, in either case; other text must be one of the property's
      // own names.
      return OrdinalFromName(prop, text);
    }
    case PropKind::Tristate: {
      const std::string u = AsciiUpper(text);
      if (u == "ALL") return int64_t{-1};
      if (u == "NO") return int64_t{0};
      if (u == "YES") return int64_t{1};
      return OrdinalFromName(prop, text);
    }
    case PropKind::Enum: return OrdinalFromName(prop, text);
    case PropKind::DateTime:
    case PropKind::Date:
    case PropKind::Time: return ParseDateTime(text);
    case PropKind::Float:
    case PropKind::Currency: {
      // Floating-point properties take the amount too: four decimals.
      const Currency c = TextToAmount(CleanAmountText(text));
      if (prop.kind == PropKind::Currency) return c;
      return c.ToDouble();
    }
    default: return text;
  }
}

}  // namespace

// Starts with a copy of the ancestor's entries, so inherited properties keep their indices and new
// ones follow. Later additions to the ancestor do not reach this list.
PropList::PropList(const PropList* ancestor) {
  if (ancestor) {
    props_ = ancestor->props_;
    index_ = ancestor->index_;
  }
}

// One counter serves the lists of the whole process and is atomic, so two calls never get the same
// number, even from different threads.
uint64_t PropList::NextSerial() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

void PropList::Add(PropDescriptor d) {
  // The index must be taken before push_back, while the count still equals the new entry's
  // position. With two equal names both stay in the list, but lookup finds the first.
  index_.emplace(AsciiUpper(d.name), Count());  // keeps the first of equal names
  props_.push_back(std::move(d));
  serial_ = NextSerial();
}

int32_t PropList::IndexOf(const std::string& name) const {
  auto it = index_.find(AsciiUpper(name));
  return it == index_.end() ? -1 : it->second;
}

const PropList& TBusinessObject::ClassProps() {
  static const PropList list;
  return list;
}

// An unreadable property gives an empty string whatever its kind, so callers that need a typed
// value must check first.
PropValue TBusinessObject::GetPropValue(int32_t index) const {
  const PropDescriptor& p = Props()[index];
  if (!CanRead(p)) return std::string();
  return p.get(*this);
}

void TBusinessObject::SetPropValue(int32_t index, const PropValue& v) {
  const PropDescriptor& p = Props()[index];
  if (!CanWrite(p)) return;
  // Skips the conversion when it would only make a copy; a Currency for a Currency property goes
  // straight to the setter.
  if (KeptAsIs(v, p.kind)) return p.set(*this, v);
  p.set(*this, ConvertPropValue(v, p));
}

int32_t TBusinessObject::PropType(int32_t index) const { return TypeCode(Props()[index].kind); }

int32_t TBusinessObject::PropTypeByName(const std::string& name) const {
  const int32_t i = Props().IndexOf(name);
  return i < 0 ? kTypeUnknown : PropType(i);
}

// Dates are written in ISO form, which ParseDateTime reads back, so this text can be handed to
// SetPropFromText.
std::string TBusinessObject::PropText(int32_t index) const {
  const PropDescriptor& p = Props()[index];
  if (!CanRead(p)) return {};
  const PropValue v = GetPropValue(index);
  switch (p.kind) {
    case PropKind::Float: return FormatFloat2(std::get<double>(ConvertPropValue(v, p)));
    case PropKind::Currency: return FormatAmount(std::get<Currency>(ConvertPropValue(v, p)));
    case PropKind::Date: return FormatDateTime("yyyy-MM-dd", std::get<double>(ConvertPropValue(v, p)));
    case PropKind::Time: return FormatDateTime("hh:nn:ss", std::get<double>(ConvertPropValue(v, p)));
    case PropKind::DateTime: return FormatDateTime("yyyy-MM-dd hh:nn:ss", std::get<double>(ConvertPropValue(v, p)));
    case PropKind::Boolean: return std::get<int64_t>(ConvertPropValue(v, p)) != 0 ? "1" : "0";
    case PropKind::Tristate:
    case PropKind::Enum:
      // An ordinal is shown by its name; a getter that returned something other than int64_t has
      // its value written as it is.
      if (auto n = std::get_if<int64_t>(&v)) return OrdinalName(p, *n);
      return PropValueText(v);
    default: return PropValueText(v);
  }
}

std::string TBusinessObject::PropTextByName(const std::string& name) const {
  const int32_t i = Props().IndexOf(name);
  return i < 0 ? std::string() : PropText(i);
}

void TBusinessObject::SetPropTextAt(int32_t index, const std::string& text) { SetPropFromText(Props()[index], text); }

// An unknown name is ignored without an error.
void TBusinessObject::SetPropTextNamed(const std::string& name, const std::string& text) {
  const int32_t i = Props().IndexOf(name);
  if (i >= 0) SetPropFromText(Props()[i], text);
}

bool TBusinessObject::HasPropNamed(const std::string& name) const {
  return !name.empty() && Props().IndexOf(name) >= 0;
}

int32_t TBusinessObject::IndexOfPropNamed(const std::string& name) const { return Props().IndexOf(name); }

void TBusinessObject::SetPropFromText(const PropDescriptor& prop, const std::string& text) {
  const char* label = Label(prop.kind);
  if (!CanWrite(prop) || !label) return;
  // "Class.Property", named only by the error messages: made when one is raised.
  const auto path = [&] { return ClassName() + "." + prop.name; };
  const auto badFormat = [&] {
    return Format("给[%s]属性赋值异常，[%s]不是正确的%s数据格式。", path().c_str(), text.c_str(), label);
  };
  // The setter runs inside the try as well, so a standard exception it throws is reworded as a
  // format error that names the property. Handlers are tried in order, so the general one has to
  // stay last.
  try {
    const PropValue value = TextToValue(prop, text);
    if (KeptAsIs(value, prop.kind)) prop.set(*this, value);
    else prop.set(*this, ConvertPropValue(value, prop));
  } catch (const RangeError&) {
    throw RangeError(Format("给[%s]属性赋值异常，[%s]数据过大或者过小。", path().c_str(), text.c_str()));
  } catch (const PropConvertError&) {
    throw PropConvertError(badFormat());
  } catch (const ConvertError&) {
    throw ConvertError(badFormat());
  } catch (const std::exception&) {
    throw Error(badFormat());
  }
}

// Walks this object's writable properties and takes those the source can supply under the same
// name; the rest keep their values. The source may be of another class, since SetPropValue
// converts between kinds. If a conversion throws, the properties before it have already been
// changed.
void TBusinessObject::AssignFromObject(IBusinessObject* source) {
  TBusinessObject* src = source ? source->GetObject() : nullptr;
  if (!src) return;
  const PropList& mine = Props();
  const PropList& theirs = src->Props();
  for (int32_t i = 0; i < mine.Count(); ++i) {
    if (!CanWrite(mine[i])) continue;
    const int32_t j = theirs.IndexOf(mine[i].name);
    if (j < 0 || !CanRead(theirs[j])) continue;
    PropValue v = src->GetPropValue(j);
    // Enumerations travel by name, so equal names map between types.
    if (IsOrdinalKind(theirs[j].kind))
      if (auto n = std::get_if<int64_t>(&v)) v = OrdinalName(theirs[j], *n);
    SetPropValue(i, v);
  }
}

// Resets by kind through SetPropValue, so setters run and their side effects happen as in an
// ordinary assignment.
void TBusinessObject::ClearAllProps() {
  const PropList& props = Props();
  for (int32_t i = 0; i < props.Count(); ++i) {
    if (!CanWrite(props[i])) continue;
    switch (props[i].kind) {
      case PropKind::Integer:
      case PropKind::Int64:
      case PropKind::Boolean: SetPropValue(i, int64_t{0}); break;
      // 0 would mean "NO" here, so the neutral value is -1.
      case PropKind::Tristate: SetPropValue(i, int64_t{-1}); break;  // "ALL"
      case PropKind::Text:
      case PropKind::Set: SetPropValue(i, std::string()); break;
      case PropKind::Date:
      case PropKind::Time:
      case PropKind::DateTime: SetPropValue(i, kMinDateTime); break;
      case PropKind::Float: SetPropValue(i, 0.0); break;
      case PropKind::Currency: SetPropValue(i, Currency{}); break;
      case PropKind::Enum:
      case PropKind::Interface: break;  // left as they are
    }
  }
}

}  // namespace kq
