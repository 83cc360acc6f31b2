#include "app/object_json.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/output.h"
#include "kq/base/business_object.h"

namespace kq::app {

namespace {

// How a property shows. A plain text property's value is its text.
enum class Shown : uint8_t { Amount, Integer, Boolean, PlainText, Text };

Shown ShownOf(int32_t type) {
  switch (type) {
    case kTypeCurrency: return Shown::Amount;
    case kTypeInteger:
    case kTypeInt64: return Shown::Integer;
    case kTypeEnum: return Shown::Boolean;
    case kTypeText: return Shown::PlainText;
    default: return Shown::Text;
  }
}

struct Member {
  std::string name;
  std::string madeKey;  // the name as JSON with ": "
  int32_t index;
  Shown shown;
  // Of a member shown as text of a business object: the value last shown
  // and its text. The text of a property is made from its value alone, and
  // a list's dates, for one, mostly repeat.
  mutable std::optional<PropValue> lastValue;
  mutable std::string lastText;
};

// Whether a and b are the same value, floating point to the bit.
bool SameValue(const PropValue& a, const PropValue& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    return std::memcmp(x, &y, sizeof y) == 0;
  }
  return a == b;
}

// The members of an object in the order of their names, each name once
// (the last property of a name, as assigning each in turn leaves it).
std::vector<Member> MakeMembers(IBusinessObject* object) {
  std::vector<Member> members;
  const int32_t count = object->GetPropCount();
  const bool typed = object->GetObject() != nullptr;  // amounts and integers are read as values
  for (int32_t i = 0; i < count; ++i) {
    Member m{object->GetPropName(i), "", i, ShownOf(object->GetPropType(i)), {}, {}};
    if (!typed && m.shown != Shown::Boolean) m.shown = Shown::Text;
    AppendJsonString(m.madeKey, m.name);
    m.madeKey += ": ";
    members.push_back(std::move(m));
  }
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
  std::vector<Member> once;
  for (size_t i = 0; i < members.size(); ++i)
    if (i + 1 == members.size() || members[i + 1].name != members[i].name) once.push_back(std::move(members[i]));
  return once;
}

// The members of object, made once for each property table. An object of
// no business-object class has its own, made for the call in unmade.
const std::vector<Member>& MembersOf(IBusinessObject* object, std::vector<Member>& unmade) {
  TBusinessObject* impl = object->GetObject();
  if (!impl) return unmade = MakeMembers(object);
  static std::unordered_map<uint64_t, std::vector<Member>> made;
  static uint64_t lastSerial = 0;
  static const std::vector<Member>* last = nullptr;
  const uint64_t serial = impl->Props().Serial();
  if (last && lastSerial == serial) return *last;
  auto it = made.find(serial);
  if (it == made.end()) it = made.emplace(serial, MakeMembers(object)).first;
  lastSerial = serial;
  last = &it->second;
  return *last;
}

double AmountOf(TBusinessObject* impl, int32_t index) {
  return static_cast<double>(std::get<Currency>(impl->GetPropValue(index)).raw) / 10000.0;
}

// The text of a member shown as text (not yet made valid).
std::string TextOf(IBusinessObject* object, TBusinessObject* impl, const Member& m) {
  if (m.shown == Shown::PlainText)
    if (PropValue v = impl->GetPropValue(m.index); std::string* text = std::get_if<std::string>(&v))
      return std::move(*text);
  return object->GetPropText(m.index);
}

void WriteMember(JsonWriter& w, IBusinessObject* object, TBusinessObject* impl, const Member& m) {
  w.MadeKey(m.madeKey);
  switch (m.shown) {
    case Shown::Amount: w.Float(AmountOf(impl, m.index)); return;
    case Shown::Integer:
      if (const PropValue v = impl->GetPropValue(m.index); const int64_t* n = std::get_if<int64_t>(&v)) return w.Integer(*n);
      break;
    case Shown::Boolean: w.Bool(object->GetPropText(m.index) == "1"); return;
    case Shown::Text:
      if (impl) {
        PropValue v = impl->GetPropValue(m.index);
        if (!m.lastValue || !SameValue(*m.lastValue, v)) {
          m.lastText = object->GetPropText(m.index);
          m.lastValue = std::move(v);
        }
        return w.SafeString(m.lastText);
      }
      break;
    case Shown::PlainText: break;
  }
  w.SafeString(TextOf(object, impl, m));
}

}  // namespace

nlohmann::json ObjectJson(IBusinessObject* object) {
  nlohmann::json j = nlohmann::json::object();
  TBusinessObject* impl = object->GetObject();
  std::vector<Member> unmade;
  for (const Member& m : MembersOf(object, unmade)) {
    nlohmann::json& value = j[m.name];
    switch (m.shown) {
      case Shown::Amount: value = AmountOf(impl, m.index); continue;
      case Shown::Integer:
        if (const PropValue v = impl->GetPropValue(m.index); const int64_t* n = std::get_if<int64_t>(&v)) {
          value = *n;
          continue;
        }
        break;
      case Shown::Boolean: value = object->GetPropText(m.index) == "1"; continue;
      case Shown::PlainText:
      case Shown::Text: break;
    }
    value = SafeText(TextOf(object, impl, m));
  }
  return j;
}

void WriteObjectJson(JsonWriter& w, IBusinessObject* object, std::initializer_list<TextMember> added) {
  std::vector<TextMember> extra(added);
  std::sort(extra.begin(), extra.end(), [](const TextMember& a, const TextMember& b) { return a.name < b.name; });
  const auto writeExtra = [&](const TextMember& m) {
    w.Key(m.name);
    w.SafeString(m.text);
  };
  TBusinessObject* impl = object->GetObject();
  std::vector<Member> unmade;
  auto next = extra.begin();
  w.BeginObject();
  for (const Member& m : MembersOf(object, unmade)) {
    for (; next != extra.end() && next->name < m.name; ++next) writeExtra(*next);
    if (next != extra.end() && next->name == m.name) {
      writeExtra(*next++);
      continue;
    }
    WriteMember(w, object, impl, m);
  }
  for (; next != extra.end(); ++next) writeExtra(*next);
  w.EndObject();
}

}  // namespace kq::app
