// The fixed parts of a known statement shape, to read another text of the
// same shape without reading it whole: the text must be the fixed parts
// byte for byte with one literal at each value's place. A text is taken
// only where its shape is then certainly the known one (host/statement_shape.h
// would read it the same); anything else is left to the full reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db_binding.h"
#include "host/statement_shape.h"

namespace kq::host {

// One literal of a text read against a pattern.
struct ShapeLiteral {
  enum class Kind { Text, Integer, Real, Null, Blob };
  Kind kind = Kind::Null;
  std::string_view inside;  // a text's or a blob's characters between the quotes, in the text read
  bool doubled = false;     // a text with doubled quotes in it
  int64_t integer = 0;
  double real = 0;
};

// The value a literal stands for, as the shape reading gives it.
DBBinding BindingOf(const ShapeLiteral& literal);

class ShapePattern {
 public:
  // The pattern of a shape; none when a value's place touches a character
  // that a literal could join (so that a text could read differently
  // around another literal there).
  static std::optional<ShapePattern> Of(const StatementShape& shape);

  // True when sql is this shape's text with a literal at each value's
  // place, the literals then in *literals (pointing into sql); false when
  // that is not certain.
  bool Match(std::string_view sql, std::vector<ShapeLiteral>& literals) const;

 private:
  // A fixed part: its bytes in text_ and, for one of up to eight bytes (as
  // most between two values are), those bytes as a word with its mask.
  struct Part {
    size_t from = 0;
    size_t size = 0;
    uint64_t word = 0;
    uint64_t mask = 0;
  };
  // True when sql has part's bytes at *at, then past them.
  bool Fixed(std::string_view sql, const Part& part, size_t& at) const;

  std::string text_;
  std::vector<Part> parts_;  // one before each value, and the last after them
};

}  // namespace kq::host
