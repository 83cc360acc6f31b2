#include "app/output.h"

#include <iostream>
#include <variant>

#include "src/frame/business_object.h"

namespace kq::app {

namespace {

// The length of the UTF-8 sequence at text[i], 0 when it is none.
size_t SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string SafeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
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
    const std::string text = SafeText(object->GetPropText(i));
    switch (object->GetPropType(i)) {
      case kTypeCurrency:
        j[name] = static_cast<double>(std::get<Currency>(impl->GetPropValue(i)).raw) / 10000.0;
        break;
      case kTypeInteger:
      case kTypeInt64:
        if (const PropValue v = impl->GetPropValue(i); const int64_t* n = std::get_if<int64_t>(&v)) j[name] = *n;
        else j[name] = text;
        break;
      case kTypeEnum:
        j[name] = text == "1";
        break;
      default:
        j[name] = text;
    }
  }
  return j;
}

}  // namespace kq::app
