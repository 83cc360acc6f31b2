// CompactText: a text field of a record in one machine word.
//
// A record holds many texts that are short codes and months ("0101",
// "201403") or usually empty (a tag, an attached text). A std::string takes 32
// bytes for each of them; CompactText keeps a text of up to six bytes inside
// its eight bytes and a longer one in a block (a count of holders, the length
// and the characters), so a record of many such fields stays small.
//
// Blocks are never changed once made, so copies share them, and a text equal
// to the last long text made on the same thread shares that one's block: a
// summary's thirteen rows, given its WYID one after the other, hold one block.
// The value is plain text all the same: every operation a field needs
// (compare, read as std::string or std::string_view, assign) is here.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

namespace kq {

class CompactText {
 public:
  // The longest text held inside the word, without a block.
  static constexpr size_t kInlineMax = 6;

  CompactText() noexcept { SetInline({}); }
  CompactText(std::string_view text) {  // NOLINT: a text field takes texts
    if (text.size() <= kInlineMax) word_ = InlineWord(text);
    else Set(text);
  }
  CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
  CompactText(const char* text) : CompactText(std::string_view(text)) {}
  CompactText(const CompactText& other) noexcept : word_(other.word_) { Share(); }
  CompactText(CompactText&& other) noexcept : word_(other.word_) { other.SetInline({}); }
  ~CompactText() { Free(); }

  CompactText& operator=(const CompactText& other) noexcept {
    if (this != &other) {
      Free();
      word_ = other.word_;
      Share();
    }
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      Free();
      word_ = other.word_;
      other.SetInline({});
    }
    return *this;
  }
  CompactText& operator=(std::string_view text) {
    // A short text over a short one (most codes and months): the word is
    // written in place.
    if (text.size() <= kInlineMax && IsInline()) word_ = InlineWord(text);
    else Assign(text);
    return *this;
  }
  CompactText& operator=(const std::string& text) { return *this = std::string_view(text); }
  CompactText& operator=(const char* text) { return *this = std::string_view(text); }

  std::string_view view() const noexcept {
    if (IsInline()) return {reinterpret_cast<const char*>(&word_) + 1, static_cast<size_t>((word_ & 0xFFu) >> 1)};
    const char* block = reinterpret_cast<const char*>(static_cast<uintptr_t>(word_));
    uint32_t size;
    std::memcpy(&size, block + 4, sizeof size);
    return {block + 8, size};
  }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }  // NOLINT: read where a std::string is wanted
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  // NUL-terminated characters (for printf-style formats).
  const char* c_str() const noexcept { return view().data(); }
  size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }

  friend bool operator==(const CompactText& a, const CompactText& b) noexcept { return a.view() == b.view(); }
  // A short text against an inline one: the words compare, as each inline
  // text has exactly one word.
  friend bool operator==(const CompactText& a, std::string_view b) noexcept {
    if (a.IsInline()) return b.size() <= kInlineMax && a.word_ == InlineWord(b);
    return a.view() == b;
  }
  friend bool operator==(const CompactText& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactText& a, const char* b) noexcept { return a.view() == b; }
  friend auto operator<=>(const CompactText& a, const CompactText& b) noexcept { return a.view() <=> b.view(); }
  friend std::string operator+(const std::string& a, const CompactText& b) { return a + std::string(b.view()); }
  friend std::string operator+(const CompactText& a, const std::string& b) { return std::string(a.view()) + b; }

 private:
  static_assert(std::endian::native == std::endian::little, "the inline tag is the word's lowest byte");
  // Inline: the lowest byte is (length << 1) | 1 and the characters follow,
  // NUL-terminated. Otherwise the word is a pointer (even) to a block: an
  // atomic uint32_t count of holders, the uint32_t length, the characters
  // and a NUL.

  bool IsInline() const noexcept { return (word_ & 1u) != 0; }
  // The inline word of a text of up to kInlineMax bytes.
  // The characters are read as two pieces of four (or two) bytes from
  // either end, which overlap where the text is shorter than both.
  static uint64_t InlineWord(std::string_view text) noexcept {
    const size_t n = text.size();
    const char* p = text.data();
    uint64_t chars = 0;
    if (n >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + n - 4, 4);
      chars = head | (uint64_t{tail} << (8 * (n - 4)));
    } else if (n >= 2) {
      uint16_t head, tail;
      std::memcpy(&head, p, 2);
      std::memcpy(&tail, p + n - 2, 2);
      chars = head | (uint64_t{tail} << (8 * (n - 2)));
    } else if (n == 1) {
      chars = static_cast<unsigned char>(p[0]);
    }
    return (chars << 8) | (static_cast<uint64_t>(n) << 1) | 1u;
  }
  void SetInline(std::string_view text) noexcept;
  void Set(std::string_view text);  // over an empty or freed word
  void Assign(std::string_view text);
  // One more holder of the block, if any.
  void Share() noexcept {
    if (!IsInline()) RetainBlock();
  }
  // Lets the block go, if any; the text is then empty.
  void Free() noexcept {
    if (IsInline()) return;
    ReleaseBlock();
    SetInline({});
  }
  void RetainBlock() noexcept;
  void ReleaseBlock() noexcept;  // the last holder deletes it

  uint64_t word_;
};

}  // namespace kq

#pragma GCC visibility pop
