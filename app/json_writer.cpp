/*
 * Builds JSON text straight into the caller's string, in nlohmann's indented layout, and can drain
 * that string to a stream on the way. Escaping is table driven: plain bytes are gathered into runs
 * and copied in one append, so only special bytes cost work of their own. In the writer, a value
 * passes BeforeValue, which places the separator inside arrays, and AfterValue, which may flush;
 * inside an object the name places the separator instead. The stack open_ and the string lines_
 * grow and shrink together, so each Begin call needs its matching End.
 */
#include "app/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>

#include "host/text_encoding.h"

namespace kq::app {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What each byte asks of the escaping: 0 copied, 1 escaped, 2 the start
// (or not) of a character of more bytes.
constexpr std::array<uint8_t, 256> kByteClass = [] {
  // Bytes not set below stay 0, 0x7F among them, so DEL is copied as it is.
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = 1;
  t['"'] = 1;
  t['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c) t[static_cast<size_t>(c)] = 2;
  return t;
}();

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      constexpr char kHex[] = "0123456789abcdef";
      // Byte 0x1F, for example, gives kHex[1] and kHex[15], so the digits after the u are 001f.
      // Two fixed zeros are enough because the bytes that get here are below 0x20.
      const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
}

// text escaped into out; a bad sequence is replaced whole (perByte false,
// as dump does) or a byte at a time (as SafeText does).
void AppendEscaped(std::string& out, std::string_view text, bool perByte) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  out += '"';
  size_t run = 0;  // the start of the bytes to copy as they are
  for (size_t i = 0; i < n;) {
    const uint8_t kind = kByteClass[p[i]];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == 2) {
      size_t partial = 0;
      // When length is 0, partial must come back as at least 1, or the loop would stand still in
      // the mode that replaces sequences whole. For E2 82 followed by "A", that mode writes one
      // U+FFFD and skips two bytes; the per-byte mode writes two.
      if (const size_t length = host::Utf8CharacterLength(p, n, i, &partial); length != 0) {
        i += length;
        continue;
      }
      out.append(text.data() + run, i - run);
      out += kReplacement;
      i += perByte ? 1 : partial;
      run = i;
      continue;
    }
    out.append(text.data() + run, i - run);
    AppendEscape(out, p[i]);
    run = ++i;
  }
  // The bytes since the last replaced or escaped one are still pending here; when the text ended
  // with such a byte, run equals n and nothing is added.
  out.append(text.data() + run, n - run);
  out += '"';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) { AppendEscaped(out, text, false); }

void AppendSafeJsonString(std::string& out, std::string_view text) { AppendEscaped(out, text, true); }

void AppendJsonFloat(std::string& out, double x) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  std::array<char, 64> buffer;
  // The routine writes no terminating zero, so the length must come from the end pointer it
  // returns.
  const char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
  out.append(buffer.data(), static_cast<size_t>(end - buffer.data()));
}

// lines_ starts as comma, line break and two spaces a level: depth 1 gives four bytes. depth must
// not be negative, since it is cast to size_t.
JsonWriter::JsonWriter(std::string& out, int depth, std::ostream* sink, size_t flushAt)
    : out_(out), depth_(depth), sink_(sink), flushAt_(flushAt), lines_(2 + 2 * static_cast<size_t>(depth), ' ') {
  lines_[0] = ',';
  lines_[1] = '\n';
}

void JsonWriter::Opened(bool array) {
  open_.push_back({array, false});
  lines_.append(2, ' ');
}

// Needs an open container. The indent shrinks before the caller asks for Newline(), which puts the
// closing bracket at the parent's level.
bool JsonWriter::Closed() {
  const bool any = open_.back().any;
  open_.pop_back();
  lines_.resize(lines_.size() - 2);
  return any;
}

void JsonWriter::NextItem() {
  Open& open = open_.back();
  out_.append(lines_, open.any ? 0 : 1);
  open.any = true;
}

void JsonWriter::BeforeValue() {
  if (!open_.empty() && open_.back().array) NextItem();  // a member's value follows its name
}

// Checked between values only, so out_ can pass flushAt_ by the length of a whole value. What is
// left at the end needs a last Flush from the caller.
void JsonWriter::AfterValue() {
  if (sink_ && out_.size() > flushAt_) Flush();
}

void JsonWriter::Flush() {
  if (sink_) *sink_ << out_;
  out_.clear();
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  Opened(false);
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  Opened(true);
}

void JsonWriter::EndObject() {
  if (Closed()) out_ += Newline();
  out_ += '}';
  AfterValue();
}

void JsonWriter::EndArray() {
  if (Closed()) out_ += Newline();
  out_ += ']';
  AfterValue();
}

void JsonWriter::MadeKey(std::string_view madeName) {
  NextItem();
  out_ += madeName;
}

void JsonWriter::Key(std::string_view name) {
  NextItem();
  AppendJsonString(out_, name);
  out_ += ": ";
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(out_, text);
  AfterValue();
}

void JsonWriter::SafeString(std::string_view text) {
  BeforeValue();
  AppendSafeJsonString(out_, text);
  AfterValue();
}

void JsonWriter::Integer(int64_t n) {
  BeforeValue();
  // The longest int64_t text has 20 characters, sign included, so the conversion cannot run out of
  // room.
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
  out_.append(buffer, r.ptr);
  AfterValue();
}

void JsonWriter::Float(double x) {
  BeforeValue();
  AppendJsonFloat(out_, x);
  AfterValue();
}

void JsonWriter::Bool(bool b) {
  BeforeValue();
  out_ += b ? "true" : "false";
  AfterValue();
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  AfterValue();
}

void JsonWriter::Value(const nlohmann::json& value) {
  BeforeValue();
  // Made once and kept: it writes to the same string out_ refers to, which Flush empties but never
  // replaces.
  if (!serializer_)
    serializer_.emplace(nlohmann::detail::output_adapter<char>(out_), ' ', nlohmann::json::error_handler_t::replace);
  // The last argument is the indent the value already stands at. Directly inside a top-level
  // object Level() is 1, so the value's own members get four spaces and its closing bracket two.
  serializer_->dump(value, true, false, 2, static_cast<unsigned>(2 * Level()));
  AfterValue();
}

}  // namespace kq::app
