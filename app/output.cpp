#include "app/output.h"

#include <algorithm>
#include <iostream>

#include "host/text_encoding.h"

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

std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string OneLine(const std::string& text) {
  std::string out;
  for (std::string_view rest(text); !rest.empty();) {
    const size_t end = rest.find_first_of("\r\n");
    if (!out.empty() && end != 0) out += ' ';
    out.append(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

std::string Counted(long long n, const std::string& singular, const std::string& plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

namespace {

constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

std::string Dump(const nlohmann::json& json) { return json.dump(2, ' ', false, kReplace); }

// A value as it stands depth levels deep inside another (every line after
// the first two more spaces in for each level).
std::string NestedDump(const nlohmann::json& json, int depth) {
  std::string text;
  JsonWriter(text, depth).Value(json);
  return text;
}

// The array that list writes, printed as it is written depth levels deep
// (0: the whole output), in the bytes of the whole array's dump; written
// out in blocks.
void PrintList(int depth, const JsonElements& list) {
  constexpr size_t kBlock = 1 << 16;
  std::string out;
  out.reserve(2 * kBlock);
  JsonWriter array(out, depth, &std::cout, kBlock);
  array.BeginArray();
  list(array);
  array.EndArray();
  array.Flush();
}

// The run's one document: whether it was printed, and the failure that
// joins it (or stands alone) with --json.
struct Document {
  bool json = false;
  bool printed = false;
  nlohmann::json error;  // null: none recorded
};

Document& TheDocument() {
  static Document document;
  return document;
}

// json with the recorded failure as its member "error" (an object only).
nlohmann::json WithError(const nlohmann::json& json) {
  const Document& d = TheDocument();
  if (d.error.is_null()) return json;
  if (!json.is_object()) return nlohmann::json{{"error", d.error}};
  nlohmann::json out = json;
  out["error"] = d.error;
  return out;
}

void PrintJson(const nlohmann::json& json) {
  TheDocument().printed = true;
  std::cout << Dump(WithError(json)) << "\n";
}

}  // namespace

ListOutput& TheListOutput() {
  static ListOutput output;
  return output;
}

void SetJsonOutput(bool json) { TheDocument().json = json; }
bool JsonOutput() { return TheDocument().json; }

void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& text) {
  if (options.json)
    PrintJson(json);
  else
    std::cout << SafeText(text);
  std::cout.flush();
}

void PrintDocument(const std::string& document) {
  TheDocument().printed = true;
  std::cout << document;
  std::cout.flush();
}

void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& listKey,
           const JsonElements& list, const std::string& text) {
  if (!options.json || !list) return Print(options, json, text);
  Document& d = TheDocument();
  if (listKey.empty() && !d.error.is_null()) return Print(options, json, text);
  d.printed = true;
  if (listKey.empty()) {
    PrintList(0, list);
  } else {
    // The members in the object's own key order, the list in its place.
    const nlohmann::json object = WithError(json);
    const char* separator = "{\n  ";
    const auto member = [&](const std::string& key) {
      std::cout << separator << nlohmann::json(key).dump(-1, ' ', false, kReplace) << ": ";
      separator = ",\n  ";
    };
    bool listed = false;
    for (const auto& [key, value] : object.items()) {
      if (!listed && key >= listKey) {
        member(listKey);
        PrintList(1, list);
        listed = true;
        if (key == listKey) continue;
      }
      member(key);
      std::cout << NestedDump(value, 1);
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
  std::string text;
  JsonWriter writer(text);
  writer.BeginArray();
  if (list) list(writer);
  writer.EndArray();
  nlohmann::json array = nlohmann::json::parse(text);
  if (listKey.empty()) return array;
  json[listKey] = std::move(array);
  return json;
}

void RecordFailure(int code, const std::string& message) {
  Document& d = TheDocument();
  if (!d.error.is_null()) return;  // the first failure is the cause; later ones follow from it
  d.error = {{"code", code == 0 ? kCodeRefused : code}, {"message", SafeText(message)}};
}

bool FailureRecorded() { return !TheDocument().error.is_null(); }

int Failure(const GlobalOptions& options, const std::string& sentence, int code, const std::string& message,
            const std::string& cause) {
  (void)options;  // the run's mode is process-wide (SetJsonOutput)
  std::string line = "kqhost: " + sentence;
  if (!message.empty()) line += ": " + OneLine(message);
  if (code != 0) line += " (code " + std::to_string(code) + ")";
  std::cerr << SafeText(line) << "\n";
  if (!cause.empty()) std::cerr << "kqhost: the database says: " << SafeText(OneLine(cause)) << "\n";
  std::cerr.flush();
  const bool first = !FailureRecorded();
  RecordFailure(code, message.empty() ? sentence : sentence + ": " + OneLine(message));
  if (first && !cause.empty()) TheDocument().error["cause"] = SafeText(cause);
  return kExitFailure;
}

std::string ShownItems(const std::vector<std::string>& items) {
  std::string text;
  const size_t shown = std::min(items.size(), kShownItems);
  for (size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : "\n") + OneLine(items[i]);
  if (items.size() > shown) text += "\n... and " + std::to_string(items.size() - shown) + " more";
  return text;
}

int ListFailure(const std::string& sentence, std::vector<std::string> items, const std::string& listKey) {
  const std::string shown = ShownItems(items);
  std::cerr << "kqhost: " << SafeText(sentence) << (items.empty() ? "" : ":") << "\n";
  for (std::string_view rest(shown); !rest.empty();) {
    const size_t end = rest.find('\n');
    std::cerr << "kqhost:   " << SafeText(std::string(rest.substr(0, end))) << "\n";
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::cerr.flush();
  const bool first = !FailureRecorded();
  RecordFailure(kCodeRefused, items.empty() ? sentence : sentence + ": " + OneLine(shown));
  // Only a JSON document shows the whole list; each item is let go as it
  // joins it.
  if (first && JsonOutput()) {
    nlohmann::json list = nlohmann::json::array();
    for (std::string& item : items) {
      list.push_back(SafeText(item));
      std::string().swap(item);
    }
    TheDocument().error[listKey] = std::move(list);
  }
  return kExitFailure;
}

int UsageError(const std::string& command, const std::string& message) {
  const std::string line = command.empty() ? message : command + ": " + message;
  std::cerr << "kqhost: " << SafeText(line) << "\n";
  std::cerr.flush();
  RecordFailure(kCodeUsage, line);
  return kExitUsage;
}

int FinishOutput(int status) {
  Document& d = TheDocument();
  if (!d.json || d.printed) return status;
  if (d.error.is_null() && status != kExitOk)
    RecordFailure(status == kExitUsage ? kCodeUsage : kCodeRefused,
                  status == kExitUsage ? "bad usage" : "the work failed");
  PrintJson(nlohmann::json::object());
  std::cout.flush();
  return status;
}

}  // namespace kq::app
