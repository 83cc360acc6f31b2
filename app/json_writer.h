// A JSON text written as it is made, in the bytes that nlohmann's
// dump(2, ' ', false, error_handler_t::replace) gives for the same value:
// two spaces a level, "{}" and "[]" when empty, texts escaped as dump
// escapes them (quotes, backslash and control characters; other UTF-8 as
// it is; each bad byte sequence one U+FFFD), numbers in dump's forms. The
// caller writes an object's members in the order of their names, the order
// nlohmann's objects keep.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kq::app {

// text as a JSON string (with its quotes) appended to out, as dump writes
// it. A byte sequence that is not UTF-8 becomes one U+FFFD: the longest
// start of a character that it is, or one byte.
void AppendJsonString(std::string& out, std::string_view text);

// The same for a text first made valid as SafeText does (one U+FFFD for
// each byte that starts no character), in one pass.
void AppendSafeJsonString(std::string& out, std::string_view text);

// x as dump writes a floating-point number ("12.5", "100.0", "1e+16",
// "null" for what is not finite).
void AppendJsonFloat(std::string& out, double x);

class JsonWriter {
 public:
  // Writes into out (appending) a value that stands depth levels deep in a
  // document. With a sink, what is written goes there whenever out holds
  // more than flushAt bytes after a value, and out is cleared.
  explicit JsonWriter(std::string& out, int depth = 0, std::ostream* sink = nullptr, size_t flushAt = 0);

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next member of the object being written.
  void Key(std::string_view name);
  // The same with the name made already: AppendJsonString of it and ": ".
  void MadeKey(std::string_view madeName);

  void String(std::string_view text);
  void SafeString(std::string_view text);  // made valid as SafeText does
  void Integer(int64_t n);
  void Float(double x);
  void Bool(bool b);
  void Null();
  // A value made as nlohmann::json, written as dump writes it here.
  void Value(const nlohmann::json& value);

  // Writes what out holds to the sink (if any) and clears it.
  void Flush();

 private:
  void BeforeValue();
  void AfterValue();
  void Opened(bool array);
  bool Closed();    // whether what closed held anything
  void NextItem();  // the comma and the line of the next member or element
  size_t Level() const { return static_cast<size_t>(depth_) + open_.size(); }

  std::string& out_;
  int depth_;
  std::ostream* sink_;
  size_t flushAt_;
  // Each open object or array: whether it is an array, whether it holds a
  // member or element yet.
  struct Open {
    bool array;
    bool any;
  };
  std::vector<Open> open_;
  // A comma, a line break and the indent of the present level: the line of
  // a member or element after the first, and from its second byte on, of the
  // first or of the closing bracket.
  std::string lines_;
  std::string_view Newline() const { return std::string_view(lines_).substr(1); }
  std::optional<nlohmann::detail::serializer<nlohmann::json>> serializer_;
};

}  // namespace kq::app
