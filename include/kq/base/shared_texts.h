// SharedTexts: the long texts of one load, each held once. A loader that
// meets one text in many rows (a summary's WYID as the HZID of its thirteen
// detail rows, read month after month between other summaries' rows) takes
// it from here, so those rows share one block instead of making one each.
// Texts short enough for a CompactText's own word are not kept. The object
// holds each text it kept until it goes; the fields it filled keep theirs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kq/base/compact_text.h"

#pragma GCC visibility push(default)

namespace kq {

class SharedTexts {
 public:
  // Gives field the text, sharing the block of an equal text given before.
  void Assign(CompactText& field, std::string_view text) {
    if (text.size() <= CompactText::kInlineMax) field = text;
    else AssignLong(field, text);
  }

 private:
  // A slot holds a long text or is free (empty).
  struct Slot {
    uint64_t hash = 0;
    CompactText text;
  };
  // Beyond this many texts, new ones are no longer kept (a load of texts
  // that hardly repeat gains nothing from holding them all).
  static constexpr size_t kMaxKept = size_t{1} << 16;

  void AssignLong(CompactText& field, std::string_view text);
  void Grow();

  std::vector<Slot> slots_;  // a power of two of them, at most half used
  size_t kept_ = 0;
};

}  // namespace kq

#pragma GCC visibility pop
