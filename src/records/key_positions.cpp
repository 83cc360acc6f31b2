/*
 * Keeps a serial number and a key pointer per position, and the numbers of each key. A deletion
 * shifts positions but changes no remaining number, so the per-key lists need no renumbering. Once
 * stale, additions and deletions leave the index alone until Cleared or Rebuild.
 */
#include "src/records/key_positions.h"

#include <algorithm>

namespace kq {

void KeyPositions::Added(const std::string& key) {
  if (stale_) return;
  numbers_.push_back(++next_);
  if (key.empty()) {
    keys_.push_back(nullptr);
    ++unkeyed_;
    return;
  }
  // A repeated key reuses its entry. Rehashing an unordered_map does not move its elements, so the
  // pointer kept below stays valid.
  auto entry = byKey_.try_emplace(key).first;
  entry->second.push_back(next_);
  keys_.push_back(&entry->first);
}

void KeyPositions::Deleted(int32_t position) {
  if (stale_ || position < 0 || position >= static_cast<int32_t>(numbers_.size())) {
    stale_ = true;
    return;
  }
  const size_t at = static_cast<size_t>(position);
  const uint64_t number = numbers_[at];
  const std::string* key = keys_[at];
  if (!key) --unkeyed_;
  auto it = key ? byKey_.find(*key) : byKey_.end();
  if (it != byKey_.end()) {
    std::vector<uint64_t>& numbers = it->second;
    numbers.erase(std::lower_bound(numbers.begin(), numbers.end(), number));
    // Erasing the entry ends the life of the string that key points to, so key must not be read
    // afterwards.
    if (numbers.empty()) byKey_.erase(it);
  }
  numbers_.erase(numbers_.begin() + position);
  keys_.erase(keys_.begin() + position);
}

void KeyPositions::Cleared() {
  stale_ = false;
  unkeyed_ = 0;
  numbers_.clear();
  keys_.clear();
  byKey_.clear();
}

void KeyPositions::Rebuild(const std::vector<std::string>& keys) {
  Cleared();
  for (const std::string& key : keys) Added(key);
}

int32_t KeyPositions::PositionOfNumber(uint64_t number) const {
  // After three additions and the deletion of the middle one, numbers_ is 1, 3, and number 3 gives
  // position 1.
  return static_cast<int32_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number) - numbers_.begin());
}

std::vector<int32_t> KeyPositions::PositionsOf(const std::string& key) const {
  std::vector<int32_t> positions;
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return positions;
  positions.reserve(it->second.size());
  for (uint64_t number : it->second) positions.push_back(PositionOfNumber(number));
  return positions;
}

int32_t KeyPositions::FirstOf(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? -1 : PositionOfNumber(it->second.front());
}

}  // namespace kq
