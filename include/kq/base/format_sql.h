// FormatSQL: the only way SQL text is built. "%q" (any letter case) inserts
// its argument as a string literal (single quotes, inner quotes doubled);
// "%d" an integer; "%s" a text unchanged; "%f" an amount with exactly two
// decimals and "." (rounded half away from zero); "%%" a percent sign.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kq/base/format.h"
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
  friend class SqlBuilder;
  enum class Slot : uint8_t { None, Quoted, Integer, Text, Amount, Lone, Unknown };
  static constexpr uint8_t KindBit(SqlArg::Kind kind) { return static_cast<uint8_t>(1u << static_cast<int>(kind)); }
  // The template's text from start, then the slot that follows it.
  struct Piece {
    uint32_t start;
    uint32_t length;
    Slot slot;
    uint8_t takes;  // the KindBits of the values the slot takes (none: no value)
  };
  // Plain text is copied this many bytes at a time, so the text has as many
  // bytes after it.
  static constexpr size_t kCopyStep = 16;
  std::string_view Text() const { return std::string_view(text_).substr(0, text_.size() - kCopyStep); }

  std::string text_;
  std::vector<Piece> pieces_;
  size_t plainSize_ = 0;
};

std::string FormatSQL(const SqlTemplate& tmpl, std::span<const SqlArg> args);
std::string FormatSQL(const SqlTemplate& tmpl, std::initializer_list<SqlArg> args);

// One statement of a template written value by value in the slots' order,
// with no list of arguments: what Format makes of the same values as
// SqlArgs, byte for byte, with the same errors. A text fills a "%q" slot
// quoted and a "%s" slot as it is; a value after the last slot is ignored.
// The rows of a batch write dozens of values each: the usual steps are
// inline.
class SqlBuilder {
 public:
  // room: about how many bytes the values take.
  SqlBuilder(const SqlTemplate& tmpl, size_t room);
  SqlBuilder(const SqlBuilder&) = delete;
  SqlBuilder& operator=(const SqlBuilder&) = delete;
  void Int(int64_t value) {
    constexpr size_t kDigits = 24;
    if (char* at = Take(SqlArg::Kind::Int, kDigits)) End(std::to_chars(at, at + kDigits, value).ptr);
  }
  void Float(double value) {
    if (char* at = Take(SqlArg::Kind::Float, kAmountChars)) End(WriteAmount(at, Currency::FromDouble(value)));
  }
  void Amount(Currency value) {
    if (char* at = Take(SqlArg::Kind::Amount, kAmountChars)) End(WriteAmount(at, value));
  }
  void Text(std::string_view value);
  // The statement; raises when a slot is left without its value.
  std::string Finish();

 private:
  // Writes the plain text up to the next slot and answers where the value
  // of kind goes, with valueRoom bytes free there; null when no slot is
  // left. Raises when the slot does not take the value.
  char* Take(SqlArg::Kind kind, size_t valueRoom) {
    if (piece_ != pieceEnd_) {
      const SqlTemplate::Piece& p = *piece_;
      if ((p.takes & SqlTemplate::KindBit(kind)) &&
          static_cast<size_t>(limit_ - at_) >= p.length + valueRoom + SqlTemplate::kCopyStep) {
        char* at = at_;
        const char* from = text_ + p.start;
        for (uint32_t i = 0; i < p.length; i += SqlTemplate::kCopyStep)
          std::memcpy(at + i, from + i, SqlTemplate::kCopyStep);
        ++piece_;
        return at + p.length;
      }
    }
    return TakeSlow(kind, valueRoom);
  }
  // The rest of Take: the room to grow, "%%", the end and the errors.
  char* TakeSlow(SqlArg::Kind kind, size_t valueRoom);
  // At least n bytes free after the text written so far.
  void Reserve(size_t n);
  // Appends the plain text of the next piece.
  void CopyPiece();
  // The text written so far ends at end.
  void End(char* end) { at_ = end; }

  const SqlTemplate& tmpl_;
  const char* text_;  // the template's text
  // The piece whose text comes next, and the end of the pieces.
  const SqlTemplate::Piece* piece_;
  const SqlTemplate::Piece* pieceEnd_;
  // The statement: written up to at_, room up to limit_.
  std::string out_;
  char* at_;
  char* limit_;
};

// The SQL literal of a text: 'it''s'.
std::string QuoteSQL(std::string_view text);

}  // namespace kq

#pragma GCC visibility pop
