/*
 * Turns the parser's start, text and end calls into visitor calls, using a stack of the open
 * elements. An element counts as a field until a child starts in it, and its gathered text is
 * handed over whole at its end. Both ReadXml forms lead to one SaxDocument parse, the in-memory
 * one by wrapping its text in a source.
 */
#include "bureau/xml_stream.h"

#include <cstring>
#include <vector>

#include "bureau/sax_document.h"
#include "bureau/xml_schemas.h"

namespace kq::bureau {
namespace {

// The parser's elements to the visitor as fields and ends.
class Walk : public SaxHandler {
 public:
  explicit Walk(ElementVisitor& visitor) : visitor_(visitor) {}
  void Start(std::string_view name) override {
    if (!open_.empty()) open_.back().hasChildren = true;
    open_.push_back({name, false});
    text_.clear();
  }
  void Text(std::string_view piece) override {
    // Text directly inside an element that already had a child, such as indentation between
    // children, is dropped.
    if (!open_.empty() && !open_.back().hasChildren) text_ += piece;
  }
  void End(std::string_view) override {
    if (open_.empty()) return;
    const Open element = open_.back();
    open_.pop_back();
    const std::string_view parent = open_.empty() ? std::string_view() : open_.back().name;
    // The element is already popped, so the stack's size is its depth: a root a holding b with
    // text x gives Field(1, a, b, x), then End(0, a).
    if (element.hasChildren)
      visitor_.End(open_.size(), element.name);
    else
      visitor_.Field(open_.size(), parent, element.name, text_);
    text_.clear();
  }

 private:
  struct Open {
    std::string_view name;  // the parser's own copy, kept while it parses
    bool hasChildren;
  };
  ElementVisitor& visitor_;
  std::vector<Open> open_;
  std::string text_;
};

}  // namespace

std::string ReadXml(const XmlSchemas& schemas, const std::string& schemaFile, const XmlSource& source,
                    ElementVisitor& visitor) {
  _xmlSchema* schema = schemas.Schema(schemaFile);
  if (!schema) return "no schema " + schemaFile;
  Walk walk(visitor);
  SaxDocument document(schema, walk);
  return document.Parse(source);
}

std::string ReadXml(const XmlSchemas& schemas, const std::string& schemaFile, std::string_view text,
                    ElementVisitor& visitor) {
  size_t at = 0;
  XmlSource source = [&](char* buffer, int len) {
    // Ten bytes asked for four at a time come as 4, 4, 2 and then 0, the end.
    const size_t n = std::min(static_cast<size_t>(len), text.size() - at);
    std::memcpy(buffer, text.data() + at, n);
    at += n;
    return static_cast<int>(n);
  };
  return ReadXml(schemas, schemaFile, source, visitor);
}

}  // namespace kq::bureau
