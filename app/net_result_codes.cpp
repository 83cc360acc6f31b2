#include "app/net_result_codes.h"

#include <sstream>

#include "kq/base/file_system.h"

namespace kq::app {

std::string NetResultMeaning(const std::string& dataDir, int code) {
  std::string text;
  if (!Files().ReadFile(dataDir + "/net_result_codes.csv", &text).ok()) return "";
  std::istringstream lines(text);
  std::string meaning;
  const std::string wanted = std::to_string(code) + ",";
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(wanted, 0) != 0) continue;  // comments, the header, other codes
    // code,made_by,meaning: the meaning is the rest after the second comma.
    const size_t second = line.find(',', wanted.size());
    if (second == std::string::npos) continue;
    meaning += (meaning.empty() ? "" : "; ") + line.substr(second + 1);
  }
  return meaning;
}

}  // namespace kq::app
