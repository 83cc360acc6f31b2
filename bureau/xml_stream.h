// Reading a document forward with libxml2's SAX parser, validated
// against one of the bureau's schemas in the same pass: only the current
// element is held, whatever the document's length. What the document says
// reaches a visitor as its text-only elements and the ends of the others.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kq::bureau {

class XmlSchemas;

class ElementVisitor {
 public:
  // An element without child elements: its text (text and CDATA joined),
  // its name, its parent's name ("" for the root) and its depth (the root
  // is 0).
  virtual void Field(size_t depth, std::string_view parent, std::string_view name, std::string_view text) = 0;
  // The end of an element with child elements.
  virtual void End(size_t depth, std::string_view name) = 0;

 protected:
  ~ElementVisitor() = default;
};

// Hands the next bytes of a document into buf (at most len): the count, 0 at
// its end, -1 when it cannot be read (the source keeps why).
using XmlSource = std::function<int(char* buf, int len)>;

// Empty when the document is well-formed and valid against the schema;
// else why not ("not well-formed: line 3: ..." or "not valid: line 5: ...",
// "cannot be read" when the source failed). No DTD, external entity or
// network resource is loaded. The visitor has seen the document up to the
// fault; an exception it raises ends the reading and propagates, unless the
// reader had found a fault before it (then that fault is the answer).
std::string ReadXml(const XmlSchemas& schemas, const std::string& schemaFile, const XmlSource& source,
                    ElementVisitor& visitor);
std::string ReadXml(const XmlSchemas& schemas, const std::string& schemaFile, std::string_view text,
                    ElementVisitor& visitor);

}  // namespace kq::bureau
