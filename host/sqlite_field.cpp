/*
 * Turns one SQLite cell, by its type, into an amount, a 32-bit integer or text, and hands out the
 * field and column objects over a buffered result. Amounts take the direct route where the number
 * alone settles them; otherwise they go through decimal text, and text that is no number falls
 * back to its numeric prefix. Null reads as a default value, a value too large for its target
 * raises RangeError, and an unknown column gives a null reference, so callers meet three different
 * outcomes.
 */
#include "host/sqlite_field.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "kq/base/decimal_text.h"
#include "kq/base/text.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

class SqliteFieldDef : public RefCounted<IDBFieldDef> {
 public:
  explicit SqliteFieldDef(std::string name) : name_(std::move(name)) {}
  std::string Name() override { return name_; }

 private:
  std::string name_;
};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// SQLite's reading of a text as a real: the longest prefix of the form
// [sign] digits [. digits] [e [sign] digits] after blanks; 0 without one.
double TextPrefixReal(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" or "." alone
  // reads as 0.
  size_t digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && IsDigit(s[i]); ++i) ++digits;
  if (digits == 0) return 0;
  size_t end = i;
  // The exponent counts only when a digit follows it: "12e+" reads as 12, "12e3x" as 12000.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      end = j;
    }
  }
  // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over.
  const size_t from = s[start] == '+' ? start + 1 : start;
  double out = 0;
  std::from_chars(s.data() + from, s.data() + end, out);
  return out;
}

// SQLite's reading of a text as an integer: the leading digits after blanks
// and a sign, clamped to 64 bits; 0 without digits.
int64_t TextPrefixInteger(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t v = 0;
  bool over = false;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    const unsigned d = static_cast<unsigned>(s[i] - '0');
    // Tests before multiplying, so v never wraps; once over is set it stays set, whatever digits
    // follow.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) over = true;
    else v = v * 10 + d;
  }
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // The negative side reaches one further, to 2^63; negating in unsigned arithmetic keeps that
  // value free of signed overflow.
  if (negative) return over || v > kMax + 1 ? std::numeric_limits<int64_t>::min() : static_cast<int64_t>(0 - v);
  return over || v > kMax ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v);
}

// SQLite's conversion of a real to an integer: truncated, clamped.
int64_t RealToInteger(double r) {
  // The negated comparison also catches NaN, which gives 0. With both bounds checked first, the
  // cast below stays within 64 bits, where it would otherwise be undefined.
  if (!(r > -9223372036854775808.0)) return std::isnan(r) ? 0 : std::numeric_limits<int64_t>::min();
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(r);
}

std::string RealText(double r) {
  char buf[40];
  sqlite3_snprintf(sizeof buf, buf, "%!.15g", r);
  return buf;
}

[[noreturn]] void AmountOutOfRange(const QueryCell& cell) {
  throw RangeError("'" + CellText(cell) + "' is out of the range of an amount");
}

Currency TextCurrency(const QueryCell& cell, const std::string& text) {
  int64_t raw = 0;
  switch (ParseScaledDecimal(text, 4, raw)) {
    case DecimalStatus::Ok:
      return Currency::FromRaw(raw);
    case DecimalStatus::OutOfRange:
      break;
    case DecimalStatus::NotNumber: {
      // The value SQLite reads from such a text: its numeric prefix, or 0.
      const double prefix = cell.type == CellType::Real ? cell.real : TextPrefixReal(text);
      // An amount is 64 bits of ten-thousandths, so it ends near 9.22e14; the bound stays below
      // that. NaN and infinities fail the comparison and raise.
      if (std::fabs(prefix) < 9e14) return Currency::FromDouble(prefix);
      break;
    }
  }
  AmountOutOfRange(cell);
}

}  // namespace

// Below 1e8 the fifteen digits of a real's text lie within 0.0005 of the
// value, so where the value is not near a tie of ten-thousandths, rounding
// the value itself gives the same amount without making the text.
Currency RealCurrency(double r) {
  if (std::fabs(r) < 1e8) {
    const double scaled = r * 10000;
    const double nearest = std::nearbyint(scaled);
    // The distance to the nearest whole ten-thousandth is at most 0.5, and close to 0.5 means a
    // tie. 1234.5 scales to 12345000, distance 0, and returns here; 0.00005 scales to about 0.5
    // and is left to the text below.
    if (std::fabs(std::fabs(scaled - nearest) - 0.5) > 0.01) return Currency::FromRaw(static_cast<int64_t>(nearest));
  }
  QueryCell cell;
  cell.type = CellType::Real;
  cell.real = r;
  return TextCurrency(cell, RealText(r));
}

Currency CellCurrency(const QueryCell& cell) {
  switch (cell.type) {
    case CellType::Null:
      return Currency{};
    case CellType::Integer:
      // Checked before multiplying by 10000, which would overflow beyond 922337203685477 either
      // way.
      if (cell.integer > std::numeric_limits<int64_t>::max() / 10000 ||
          cell.integer < std::numeric_limits<int64_t>::min() / 10000)
        AmountOutOfRange(cell);
      return Currency::FromRaw(cell.integer * 10000);
    case CellType::Real:
      return RealCurrency(cell.real);
    case CellType::Text:
    case CellType::Blob:
      break;
  }
  return TextCurrency(cell, cell.text);
}

int32_t CellInteger(const QueryCell& cell) {
  int64_t v = 0;
  switch (cell.type) {
    case CellType::Null: return 0;
    case CellType::Integer: v = cell.integer; break;
    case CellType::Real: v = RealToInteger(cell.real); break;
    case CellType::Text:
    case CellType::Blob: v = TextPrefixInteger(cell.text); break;
  }
  // Narrowing comes last, so 2147483648 raises instead of wrapping, and so does a text clamped to
  // 64 bits.
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    throw RangeError("'" + CellText(cell) + "' is out of the range of an integer");
  return static_cast<int32_t>(v);
}

// Null and an empty text both give an empty string; only the cell's type tells them apart.
std::string CellText(const QueryCell& cell) {
  switch (cell.type) {
    case CellType::Null: return {};
    case CellType::Integer: return std::to_string(cell.integer);
    case CellType::Real: return RealText(cell.real);
    case CellType::Text:
    case CellType::Blob: break;
  }
  return cell.text;
}

Ref<IDBField> SqliteFields::FieldByIndex(int32_t index) {
  // The column is checked before the row: a bad index gives a null reference even past the last
  // row, where a valid one gives a null-valued field.
  if (index < 0 || static_cast<size_t>(index) >= rows_->Columns()) return {};
  if (row_ >= rows_->Count()) return MakeRef<SqliteField>(QueryCell{});
  return MakeRef<SqliteField>(rows_->CellAt(row_, static_cast<size_t>(index)));
}

Ref<IDBField> SqliteFields::FieldByName(const std::string& name) {
  // An unknown name arrives as -1, which FieldByIndex answers with a null reference.
  return FieldByIndex(ColumnIndex(rows_->names, name));
}

Ref<IDBFieldDef> SqliteFieldDefs::Item(int32_t index) {
  if (index < 0 || index >= Count()) return {};
  return MakeRef<SqliteFieldDef>(rows_->names[static_cast<size_t>(index)]);
}

// When names repeat, as in a join with two "id" columns, the first one wins; the later ones are
// reachable by index only.
int32_t ColumnIndex(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name)) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace kq::host
