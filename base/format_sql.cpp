#include "kq/base/format_sql.h"

#include <algorithm>
#include <charconv>

#include "kq/base/format.h"
#include "kq/base/text.h"
#include "kq/errors.h"

namespace kq {
namespace {

[[noreturn]] void BadSlot(std::string_view tmpl, const char* why) {
  throw ConvertError(Format("Format '%.*s' invalid or incompatible with argument: %s", static_cast<int>(tmpl.size()),
                            tmpl.data(), why));
}

// Appends the literal of a text: the runs between quotes at once.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '\'';
  for (size_t from = 0;;) {
    const size_t quote = text.find('\'', from);
    if (quote == std::string_view::npos) {
      out.append(text, from);
      break;
    }
    out.append(text, from, quote + 1 - from);
    out += '\'';
    from = quote + 1;
  }
  out += '\'';
}

}  // namespace

std::string QuoteSQL(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text);
  return out;
}

std::string FormatSQL(std::string_view tmpl, std::initializer_list<SqlArg> args, std::string_view placeholder) {
  return FormatSQL(tmpl, std::span<const SqlArg>(args.begin(), args.size()), placeholder);
}

SqlTemplate::SqlTemplate(std::string_view tmpl, std::string_view placeholder) : text_(tmpl) {
  // The plain run before each slot, and a last one after the last slot.
  size_t runStart = 0;
  auto piece = [&](size_t runEnd, Slot slot) {
    pieces_.push_back({static_cast<uint32_t>(runStart), static_cast<uint32_t>(runEnd - runStart), slot});
  };
  // The usual placeholder "%q" is one of the slots: every slot then starts
  // with '%', and the plain runs between them are found with a search.
  const bool percentQ = SameText(placeholder, "%q");
  const char placeholderStart = placeholder.empty() ? '\0' : AsciiUpper(placeholder[0]);
  for (size_t i = 0; i < tmpl.size();) {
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
      piece(i, Slot::Lone);
      runStart = i = tmpl.size();
      break;
    }
    Slot slot = Slot::Unknown;
    switch (AsciiUpper(tmpl[i + 1])) {
      case '%':
        // The second '%' starts the next run.
        piece(i, Slot::None);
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
  piece(tmpl.size(), Slot::None);
  for (const Piece& p : pieces_) plainSize_ += p.length;
}

std::string SqlTemplate::Format(std::span<const SqlArg> args) const {
  std::string out;
  // The text plus room for the values: one allocation for most statements.
  out.reserve(plainSize_ + 16 * args.size());
  auto next = args.begin();
  auto take = [&](SqlArg::Kind kind, const char* slot) -> const SqlArg& {
    if (next == args.end()) BadSlot(text_, "missing argument");
    const SqlArg& a = *next++;
    if (a.kind() != kind && !(kind == SqlArg::Kind::Amount && a.kind() == SqlArg::Kind::Float)) BadSlot(text_, slot);
    return a;
  };
  for (const Piece& p : pieces_) {
    out.append(text_.data() + p.start, p.length);
    switch (p.slot) {
      case Slot::None: break;
      case Slot::Quoted: AppendQuoted(out, take(SqlArg::Kind::Text, "%q needs a text").s()); break;
      case Slot::Integer: {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, take(SqlArg::Kind::Int, "%d needs an integer").i());
        out.append(digits, r.ptr);
        break;
      }
      case Slot::Text: out += take(SqlArg::Kind::Text, "%s needs a text").s(); break;
      case Slot::Amount: {
        const SqlArg& a = take(SqlArg::Kind::Amount, "%f needs an amount");
        AppendAmount(out, a.kind() == SqlArg::Kind::Amount ? a.c() : Currency::FromDouble(a.f()));
        break;
      }
      case Slot::Lone: BadSlot(text_, "lone %");
      case Slot::Unknown: BadSlot(text_, "unknown slot");
    }
  }
  return out;
}

std::string FormatSQL(std::string_view tmpl, std::span<const SqlArg> args, std::string_view placeholder) {
  return SqlTemplate(tmpl, placeholder).Format(args);
}

std::string FormatSQL(const SqlTemplate& tmpl, std::span<const SqlArg> args) { return tmpl.Format(args); }

std::string FormatSQL(const SqlTemplate& tmpl, std::initializer_list<SqlArg> args) {
  return tmpl.Format(std::span<const SqlArg>(args.begin(), args.size()));
}

}  // namespace kq
