#include "fuzz/mutator.h"

namespace kq::fuzz {
namespace {

// Bytes that matter to many formats: edges of ranges and separators.
const char kSpecial[] = {'\0', '\x01', '\x7F', '\x80', '\xFF', '"', ',', '\n', '\r', '-', ':', '.', '0', '9', ' '};

}  // namespace

void Mutator::Edit(std::string& s, const std::vector<std::string>& pool) {
  const size_t at = Below(s.size() + 1);
  switch (Below(9)) {
    case 0:  // flip a bit
      if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
      break;
    case 1:  // set a byte
      if (!s.empty()) s[Below(s.size())] = static_cast<char>(Below(256));
      break;
    case 2:  // insert a byte that matters
      s.insert(at, 1, kSpecial[Below(sizeof kSpecial)]);
      break;
    case 3:  // remove a run
      if (!s.empty()) {
        const size_t from = Below(s.size());
        s.erase(from, 1 + Below(std::min<size_t>(16, s.size() - from)));
      }
      break;
    case 4:  // repeat a run
      if (!s.empty()) {
        const size_t from = Below(s.size());
        const std::string run = s.substr(from, 1 + Below(std::min<size_t>(64, s.size() - from)));
        s.insert(Below(s.size() + 1), run);
      }
      break;
    case 5:
    case 6:  // insert a token of the format
      if (!tokens_.empty()) s.insert(at, tokens_[Below(tokens_.size())]);
      break;
    case 7: {  // splice a piece of another input
      const std::string& other = pool[Below(pool.size())];
      if (!other.empty()) {
        const size_t from = Below(other.size());
        s.insert(at, other.substr(from, 1 + Below(other.size() - from)));
      }
      break;
    }
    default:  // cut the end
      s.resize(at);
      break;
  }
}

std::string Mutator::Next(const std::vector<std::string>& pool) {
  std::string s = pool.empty() ? std::string() : pool[Below(pool.size())];
  const size_t edits = 1 + Below(6);
  for (size_t i = 0; i < edits; ++i) Edit(s, pool);
  if (s.size() > maxSize_) s.resize(maxSize_);
  return s;
}

}  // namespace kq::fuzz
