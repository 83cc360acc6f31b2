/*
 * Looks up entries both ways through two hash indexes that hold positions in the entry list.
 */
#include "host/code_table.h"

namespace kq::host {
namespace {
// Returned by reference on a miss, so it needs static lifetime.
const std::string kEmpty;
}

CodeTable::CodeTable(std::vector<CodeEntry> entries) : entries_(std::move(entries)) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // emplace leaves an existing key unchanged.
    byCode_.emplace(entries_[i].code, i);
    byName_.emplace(entries_[i].name, i);
  }
}

const std::string& CodeTable::CodeOf(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? kEmpty : entries_[it->second].code;
}

const std::string& CodeTable::NameOf(const std::string& code) const {
  auto it = byCode_.find(code);
  return it == byCode_.end() ? kEmpty : entries_[it->second].name;
}

}  // namespace kq::host
