// The text columns of one record back to back in one string: a record with
// many text columns, most of them short or empty, costs one string instead
// of one per column (short texts fit in the string's own buffer).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kq::host {

template <size_t N>
class PackedTexts {
 public:
  std::string_view View(size_t i) const { return std::string_view(data_).substr(Start(i), ends_[i] - Start(i)); }
  std::string Get(size_t i) const { return std::string(View(i)); }

  void Set(size_t i, std::string_view text) {
    const uint32_t start = Start(i);
    const uint32_t old = ends_[i] - start;
    if (text.size() > UINT32_MAX - (data_.size() - old)) throw std::length_error("text too long");
    data_.replace(start, old, text);
    const uint32_t now = static_cast<uint32_t>(text.size());
    for (size_t j = i; j < N; ++j) ends_[j] = ends_[j] - old + now;
  }
  // Every text at once (texts may be views of this store's own): one
  // string made to measure instead of one change per text.
  void Assign(const std::array<std::string_view, N>& texts) {
    size_t total = 0;
    for (std::string_view t : texts) total += t.size();
    if (total > UINT32_MAX) throw std::length_error("text too long");
    std::array<uint32_t, N> ends;
    // Texts that fit the string as it is are gathered on the stack first and
    // copied in once; others go into a string of their size.
    char gathered[128];
    const bool inPlace = total <= sizeof gathered && total <= data_.capacity();
    std::string data;
    char* out = gathered;
    if (!inPlace) {
      data.resize(total);
      out = data.data();
    }
    uint32_t end = 0;
    for (size_t i = 0; i < N; ++i) {
      if (!texts[i].empty()) std::memcpy(out + end, texts[i].data(), texts[i].size());
      end += static_cast<uint32_t>(texts[i].size());
      ends[i] = end;
    }
    if (inPlace) data_.assign(gathered, total);
    else data_.swap(data);
    ends_ = ends;
  }
  // Gives back what growing the texts one by one left over.
  void Shrink() { data_.shrink_to_fit(); }

 private:
  uint32_t Start(size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }

  std::string data_;
  std::array<uint32_t, N> ends_{};  // the end of each text in data_
};

}  // namespace kq::host
