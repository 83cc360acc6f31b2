// FormatSQL: the only way SQL text is built. "%q" (any letter case) inserts
// its argument as a string literal (single quotes, inner quotes doubled);
// "%d" an integer; "%s" a text unchanged; "%f" an amount with exactly two
// decimals and "." (rounded half away from zero); "%%" a percent sign.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kq/currency.h"

#pragma GCC visibility push(default)

namespace kq {

class SqlArg {
 public:
  enum class Kind { Int, Float, Amount, Text };
  SqlArg(int32_t v) : kind_(Kind::Int), i_(v) {}
  SqlArg(int64_t v) : kind_(Kind::Int), i_(v) {}
  SqlArg(double v) : kind_(Kind::Float), f_(v) {}
  SqlArg(Currency v) : kind_(Kind::Amount), c_(v) {}
  SqlArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
  SqlArg(std::string&& v) : kind_(Kind::Text), s_(std::move(v)) {}
  SqlArg(const char* v) : kind_(Kind::Text), s_(v) {}

  Kind kind() const { return kind_; }
  int64_t i() const { return i_; }
  double f() const { return f_; }
  Currency c() const { return c_; }
  const std::string& s() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  double f_ = 0;
  Currency c_{};
  std::string s_;
};

// Raises kq::ConvertError when a slot does not fit its argument or the
// arguments run out.
std::string FormatSQL(std::string_view tmpl, std::initializer_list<SqlArg> args,
                      std::string_view placeholder = "%q");
// The same over arguments gathered in pieces.
std::string FormatSQL(std::string_view tmpl, std::span<const SqlArg> args, std::string_view placeholder = "%q");

// A template read once into its plain runs and slots, for a statement that
// is built again for every row of a batch; it formats as FormatSQL does.
// A bad slot raises when formatting reaches it, as with FormatSQL.
class SqlTemplate {
 public:
  explicit SqlTemplate(std::string_view tmpl, std::string_view placeholder = "%q");
  std::string Format(std::span<const SqlArg> args) const;

 private:
  enum class Slot : uint8_t { None, Quoted, Integer, Text, Amount, Lone, Unknown };
  // The template's text from start, then the slot that follows it.
  struct Piece {
    uint32_t start;
    uint32_t length;
    Slot slot;
  };
  std::string text_;
  std::vector<Piece> pieces_;
  size_t plainSize_ = 0;
};

std::string FormatSQL(const SqlTemplate& tmpl, std::span<const SqlArg> args);
std::string FormatSQL(const SqlTemplate& tmpl, std::initializer_list<SqlArg> args);

// The SQL literal of a text: 'it''s'.
std::string QuoteSQL(std::string_view text);

}  // namespace kq

#pragma GCC visibility pop
