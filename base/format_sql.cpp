/*
 * Fills SQL templates with typed values, quoting texts where the slot asks for it. SqlTemplate
 * cuts a template once into pieces, each a plain run followed by a slot, and can then serve many
 * statements. SqlBuilder walks these pieces in order, copying runs and writing one value per slot
 * into a buffer that it grows itself. A value of the wrong kind, a malformed slot or a slot left
 * without a value ends in a ConvertError, while texts beyond the last slot are ignored.
 */
#include "kq/base/format_sql.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "kq/base/format.h"
#include "kq/base/text.h"
#include "kq/errors.h"

namespace kq {
namespace {

[[noreturn]] void BadSlot(std::string_view tmpl, const char* why) {
  throw ConvertError(Format("Format '%.*s' invalid or incompatible with argument: %s", static_cast<int>(tmpl.size()),
                            tmpl.data(), why));
}

// Writes the literal of a text at `at`, which has room for the text twice
// and two bytes: the runs between quotes at once. Returns its end.
char* WriteQuoted(char* at, std::string_view text) {
  *at++ = '\'';
  // Each pass copies the run up to the next quote, then writes that quote twice: it's becomes
  // 'it''s', 7 characters of the 10 there is room for. An empty text gives just the two outer
  // quotes.
  for (size_t from = 0; from < text.size();) {
    const void* found = std::memchr(text.data() + from, '\'', text.size() - from);
    const size_t quote = found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : text.size();
    std::memcpy(at, text.data() + from, quote - from);
    at += quote - from;
    if (!found) break;
    at[0] = at[1] = '\'';
    at += 2;
    from = quote + 1;
  }
  *at++ = '\'';
  return at;
}

}  // namespace

std::string QuoteSQL(std::string_view text) {
  // Sized for the worst case, a text of nothing but quotes, then cut to what was written.
  std::string out(2 * text.size() + 2, '\0');
  out.resize(static_cast<size_t>(WriteQuoted(out.data(), text) - out.data()));
  return out;
}

std::string FormatSQL(std::string_view tmpl, std::initializer_list<SqlArg> args, std::string_view placeholder) {
  return FormatSQL(tmpl, std::span<const SqlArg>(args.begin(), args.size()), placeholder);
}

SqlTemplate::SqlTemplate(std::string_view tmpl, std::string_view placeholder) : text_(tmpl) {
  // The zero bytes belong to no piece, as the pieces are cut by the size of tmpl; they only leave
  // readable room past the end.
  text_.append(kCopyStep, '\0');
  // The plain run before each slot, and a last one after the last slot.
  size_t runStart = 0;
  auto piece = [&](size_t runEnd, Slot slot) {
    // One bit for each kind of value the slot accepts. An amount slot takes amounts and floats but
    // not integers; slots that are no real slots keep 0 and accept nothing.
    uint8_t takes = 0;
    switch (slot) {
      case Slot::Quoted:
      case Slot::Text: takes = KindBit(SqlArg::Kind::Text); break;
      case Slot::Integer: takes = KindBit(SqlArg::Kind::Int); break;
      case Slot::Amount: takes = KindBit(SqlArg::Kind::Amount) | KindBit(SqlArg::Kind::Float); break;
      default: break;
    }
    pieces_.push_back({static_cast<uint32_t>(runStart), static_cast<uint32_t>(runEnd - runStart), slot, takes});
  };
  // The usual placeholder "%q" is one of the slots: every slot then starts
  // with '%', and the plain runs between them are found with a search.
  const bool percentQ = SameText(placeholder, "%q");
  const char placeholderStart = placeholder.empty() ? '\0' : AsciiUpper(placeholder[0]);
  for (size_t i = 0; i < tmpl.size();) {
    // Tested before the '%' slots, so a custom placeholder wins where the two could both match.
    if (!percentQ && !placeholder.empty() && SameTextAt(tmpl, i, placeholder)) {
      piece(i, Slot::Quoted);
      i += placeholder.size();
      runStart = i;
      continue;
    }
    if (tmpl[i] != '%') {
      // The plain run up to the next character that may start a slot.
      size_t end = i + 1;
      if (percentQ || !placeholderStart) {
        end = std::min(tmpl.find('%', end), tmpl.size());
      } else {
        while (end < tmpl.size() && tmpl[end] != '%' && AsciiUpper(tmpl[end]) != placeholderStart) ++end;
      }
      i = end;
      continue;
    }
    if (i + 1 >= tmpl.size()) {
      // The final '%' is left out of the run, and runStart moves past it, so the closing piece is
      // empty.
      piece(i, Slot::Lone);
      runStart = i = tmpl.size();
      break;
    }
    Slot slot = Slot::Unknown;
    switch (AsciiUpper(tmpl[i + 1])) {
      case '%':
        // The second '%' starts the next run.
        piece(i, Slot::None);
        // For "50%%" this ends the run "50" and starts the next at the second '%', which yields
        // "50%". Skipping both characters keeps the second from being read as the start of a slot.
        runStart = i + 1;
        i += 2;
        continue;
      case 'Q': slot = percentQ ? Slot::Quoted : Slot::Unknown; break;
      case 'D': slot = Slot::Integer; break;
      case 'S': slot = Slot::Text; break;
      case 'F': slot = Slot::Amount; break;
      default: break;
    }
    piece(i, slot);
    i += 2;
    runStart = i;
  }
  // The list therefore ends with a slotless piece, even an empty one: "a%db" gives "a" with an
  // integer slot, then "b" with none.
  piece(tmpl.size(), Slot::None);
  for (const Piece& p : pieces_) plainSize_ += p.length;
}

std::string SqlTemplate::Format(std::span<const SqlArg> args) const {
  // The text plus room for the values: one allocation for most statements.
  SqlBuilder b(*this, 16 * args.size());
  for (const SqlArg& a : args) {
    switch (a.kind()) {
      case SqlArg::Kind::Int: b.Int(a.i()); break;
      case SqlArg::Kind::Float: b.Float(a.f()); break;
      case SqlArg::Kind::Amount: b.Amount(a.c()); break;
      case SqlArg::Kind::Text: b.Text(a.s()); break;
    }
  }
  return b.Finish();
}

// Keeps pointers into the template's text and pieces, so the template must outlive the builder and
// stay unchanged meanwhile.
SqlBuilder::SqlBuilder(const SqlTemplate& tmpl, size_t room)
    : tmpl_(tmpl),
      text_(tmpl.text_.data()),
      piece_(tmpl.pieces_.data()),
      pieceEnd_(tmpl.pieces_.data() + tmpl.pieces_.size()),
      out_(tmpl.plainSize_ + room + SqlTemplate::kCopyStep, '\0'),
      at_(out_.data()),
      limit_(out_.data() + out_.size()) {}

void SqlBuilder::Reserve(size_t n) {
  if (static_cast<size_t>(limit_ - at_) >= n) return;
  const size_t used = static_cast<size_t>(at_ - out_.data());
  // At least doubles, so many small values cause few reallocations: with 90 of 100 bytes used and
  // 40 wanted, it grows to 200. The resize may move the buffer, hence the two pointers are set
  // anew and older ones are void.
  out_.resize(std::max(2 * out_.size(), used + n));
  at_ = out_.data() + used;
  limit_ = out_.data() + out_.size();
}

void SqlBuilder::CopyPiece() {
  const SqlTemplate::Piece& p = *piece_++;
  Reserve(p.length);
  std::memcpy(at_, text_ + p.start, p.length);
  at_ += p.length;
}

char* SqlBuilder::TakeSlow(SqlArg::Kind kind, size_t valueRoom) {
  using Slot = SqlTemplate::Slot;
  // Copies slotless pieces until a real slot comes up; continue still runs the CopyPiece in the
  // loop header. Null at the end means there is no slot left for the value.
  for (; piece_ != pieceEnd_; CopyPiece()) {
    const SqlTemplate::Piece& p = *piece_;
    const char* need = nullptr;
    switch (p.slot) {
      case Slot::None: continue;
      case Slot::Lone: BadSlot(tmpl_.Text(), "lone %");
      case Slot::Unknown: BadSlot(tmpl_.Text(), "unknown slot");
      case Slot::Quoted: need = "%q needs a text"; break;
      case Slot::Text: need = "%s needs a text"; break;
      case Slot::Integer: need = "%d needs an integer"; break;
      case Slot::Amount: need = "%f needs an amount"; break;
    }
    if (!(p.takes & SqlTemplate::KindBit(kind))) BadSlot(tmpl_.Text(), need);
    // The slot takes the value: room for its text and the value's, then the
    // usual step.
    Reserve(p.length + valueRoom + SqlTemplate::kCopyStep);
    return Take(kind, valueRoom);
  }
  return nullptr;
}

void SqlBuilder::Text(std::string_view value) {
  // Room for the text quoted with every character a quote.
  char* at = Take(SqlArg::Kind::Text, 2 * value.size() + 2);
  if (!at) return;
  // Take has already stepped past the slot it filled, so the piece before piece_ tells whether to
  // quote.
  if (piece_[-1].slot == SqlTemplate::Slot::Quoted) return End(WriteQuoted(at, value));
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!value.empty()) std::memcpy(at, value.data(), value.size());
  End(at + value.size());
}

std::string SqlBuilder::Finish() {
  using Slot = SqlTemplate::Slot;
  // All values are in by now, so a slot still ahead is an error; only the plain runs may remain.
  while (piece_ != pieceEnd_) {
    const Slot slot = piece_->slot;
    CopyPiece();
    if (slot == Slot::Lone) BadSlot(tmpl_.Text(), "lone %");
    if (slot == Slot::Unknown) BadSlot(tmpl_.Text(), "unknown slot");
    if (slot != Slot::None) BadSlot(tmpl_.Text(), "missing argument");
  }
  out_.resize(static_cast<size_t>(at_ - out_.data()));
  // Gives the buffer away, so the builder cannot be used after this.
  return std::move(out_);
}

std::string FormatSQL(std::string_view tmpl, std::span<const SqlArg> args, std::string_view placeholder) {
  // The temporary template lives until the end of this statement, and the result is a string of
  // its own.
  return SqlTemplate(tmpl, placeholder).Format(args);
}

std::string FormatSQL(const SqlTemplate& tmpl, std::span<const SqlArg> args) { return tmpl.Format(args); }

std::string FormatSQL(const SqlTemplate& tmpl, std::initializer_list<SqlArg> args) {
  return tmpl.Format(std::span<const SqlArg>(args.begin(), args.size()));
}

}  // namespace kq
