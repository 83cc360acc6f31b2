#include "app/output.h"

#include <iostream>
#include <variant>

#include "host/text_encoding.h"
#include "kq/base/business_object.h"

namespace kq::app {

std::string SafeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::string_view rest(text); !rest.empty();) {
    const size_t valid = host::ValidUtf8Length(rest);
    out.append(rest.substr(0, valid));
    if (valid == rest.size()) break;
    out += "\xEF\xBF\xBD";  // one U+FFFD for each byte that starts no character
    rest.remove_prefix(valid + 1);
  }
  return out;
}

std::string Counted(long long n, const std::string& singular, const std::string& plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

namespace {

constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

std::string Dump(const nlohmann::json& json) { return json.dump(2, ' ', false, kReplace); }

// A dump as it stands depth levels deep inside another: two more spaces
// after every line break for each level (a dump's strings hold none).
std::string Nested(const std::string& text, int depth) {
  if (depth == 0) return text;
  const std::string indent(2 * depth, ' ');
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

// The array that list makes, printed element by element depth levels deep
// (0: the whole output), in the bytes of the whole array's dump.
void PrintList(int depth, const JsonElements& list) {
  const std::string indent(2 * (depth + 1), ' ');
  bool any = false;
  list([&](const nlohmann::json& element) {
    std::cout << (any ? ",\n" : "[\n") << indent << Nested(Dump(element), depth + 1);
    any = true;
  });
  std::cout << (any ? "\n" + std::string(2 * depth, ' ') + "]" : "[]");
}

}  // namespace

void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& text) {
  if (options.json)
    std::cout << Dump(json) << "\n";
  else
    std::cout << SafeText(text);
  std::cout.flush();
}

void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& listKey,
           const JsonElements& list, const std::string& text) {
  if (!options.json || !list) return Print(options, json, text);
  if (listKey.empty()) {
    PrintList(0, list);
  } else {
    // The members in the object's own key order, the list in its place.
    const char* separator = "{\n  ";
    const auto member = [&](const std::string& key) {
      std::cout << separator << nlohmann::json(key).dump(-1, ' ', false, kReplace) << ": ";
      separator = ",\n  ";
    };
    bool listed = false;
    for (const auto& [key, value] : json.items()) {
      if (!listed && key >= listKey) {
        member(listKey);
        PrintList(1, list);
        listed = true;
        if (key == listKey) continue;
      }
      member(key);
      std::cout << Nested(Dump(value), 1);
    }
    if (!listed) {
      member(listKey);
      PrintList(1, list);
    }
    std::cout << "\n}";
  }
  std::cout << "\n";
  std::cout.flush();
}

nlohmann::json WithList(nlohmann::json json, const std::string& listKey, const JsonElements& list) {
  nlohmann::json array = nlohmann::json::array();
  if (list) list([&](const nlohmann::json& element) { array.push_back(element); });
  if (listKey.empty()) return array;
  json[listKey] = std::move(array);
  return json;
}

int Failure(const GlobalOptions& options, const std::string& sentence, int code, const std::string& message,
            const std::string& cause) {
  std::string line = "kqhost: " + sentence;
  if (!message.empty()) line += ": " + message;
  if (code != 0) line += " (code " + std::to_string(code) + ")";
  std::cerr << SafeText(line) << "\n";
  if (!cause.empty()) std::cerr << "  the database says: " << SafeText(cause) << "\n";
  if (options.json) {
    nlohmann::json error = {{"code", code}, {"message", message.empty() ? sentence : sentence + ": " + message}};
    if (!cause.empty()) error["cause"] = cause;
    std::cout << Dump(nlohmann::json{{"error", error}}) << "\n";
  }
  return kExitFailure;
}

int UsageError(const std::string& command, const std::string& message) {
  std::cerr << SafeText("kqhost " + command + ": " + message) << "\n";
  return kExitUsage;
}

nlohmann::json ObjectJson(IBusinessObject* object) {
  nlohmann::json j = nlohmann::json::object();
  TBusinessObject* impl = object->GetObject();
  for (int32_t i = 0; i < object->GetPropCount(); ++i) {
    const std::string name = object->GetPropName(i);
    // The text only where it is printed: an amount's would be made for nothing.
    const auto text = [&] { return SafeText(object->GetPropText(i)); };
    switch (object->GetPropType(i)) {
      case kTypeCurrency:
        j[name] = static_cast<double>(std::get<Currency>(impl->GetPropValue(i)).raw) / 10000.0;
        break;
      case kTypeInteger:
      case kTypeInt64:
        if (const PropValue v = impl->GetPropValue(i); const int64_t* n = std::get_if<int64_t>(&v)) j[name] = *n;
        else j[name] = text();
        break;
      case kTypeEnum:
        j[name] = text() == "1";
        break;
      default:
        j[name] = text();
    }
  }
  return j;
}

}  // namespace kq::app
