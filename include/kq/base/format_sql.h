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

// The SQL literal of a text: 'it''s'.
std::string QuoteSQL(std::string_view text);

}  // namespace kq

#pragma GCC visibility pop
