// A code list of a dictionary: codes with their names, looked up both ways.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace kq::host {

struct CodeEntry {
  std::string code;
  std::string name;
};

class CodeTable {
 public:
  CodeTable() = default;
  // A code or name that appears twice is found at its first entry.
  explicit CodeTable(std::vector<CodeEntry> entries);

  // Empty when unknown.
  const std::string& CodeOf(const std::string& name) const;
  const std::string& NameOf(const std::string& code) const;
  bool HasCode(const std::string& code) const { return byCode_.count(code) != 0; }
  const std::vector<CodeEntry>& Entries() const { return entries_; }

 private:
  std::vector<CodeEntry> entries_;
  std::unordered_map<std::string, size_t> byCode_;
  std::unordered_map<std::string, size_t> byName_;
};

}  // namespace kq::host
