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

void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& text) {
  if (options.json)
    std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  else
    std::cout << SafeText(text);
  std::cout.flush();
}

void JsonArrayPrinter::Add(const nlohmann::json& element) {
  const std::string text = element.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // One level deeper than on its own: two more spaces on every line.
  std::string indented = any_ ? ",\n  " : "[\n  ";
  indented.reserve(indented.size() + text.size() + text.size() / 8);
  for (char c : text) {
    indented += c;
    if (c == '\n') indented += "  ";
  }
  std::cout << indented;
  any_ = true;
}

void JsonArrayPrinter::Close() {
  if (closed_) return;
  closed_ = true;
  std::cout << (any_ ? "\n]\n" : "[]\n");
  std::cout.flush();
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
    std::cout << nlohmann::json{{"error", error}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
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
