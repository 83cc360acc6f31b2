#include "bureau/xml_stream.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bureau/xml_first_error.h"
#include "bureau/xml_schemas.h"

namespace kq::bureau {
namespace {


struct ReaderFree {
  void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};

// The source as libxml2 pulls it.
int Pull(void* context, char* buffer, int len) { return (*static_cast<const XmlSource*>(context))(buffer, len); }
int NoClose(void*) { return 0; }

struct Open {
  const char* name;
  bool hasChildren;
};

// The document from the reader to the visitor.
class Walk {
 public:
  Walk(xmlTextReaderPtr reader, ElementVisitor& visitor) : reader_(reader), visitor_(visitor) {}

  // 1 at the end, -1 at a fault.
  int Run() {
    int rc;
    while ((rc = xmlTextReaderRead(reader_)) == 1) {
      switch (xmlTextReaderNodeType(reader_)) {
        case XML_READER_TYPE_ELEMENT: {
          if (!open_.empty()) open_.back().hasChildren = true;
          open_.push_back({reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader_)), false});
          text_.clear();
          if (xmlTextReaderIsEmptyElement(reader_)) Close();
          break;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        case XML_READER_TYPE_WHITESPACE:
          if (!open_.empty() && !open_.back().hasChildren)
            if (const xmlChar* v = xmlTextReaderConstValue(reader_)) text_ += reinterpret_cast<const char*>(v);
          break;
        case XML_READER_TYPE_END_ELEMENT:
          if (!open_.empty()) Close();
          break;
        default:
          break;
      }
    }
    return rc == 0 ? 1 : -1;
  }

 private:
  void Close() {
    const Open element = open_.back();
    open_.pop_back();
    const std::string_view parent = open_.empty() ? std::string_view() : std::string_view(open_.back().name);
    if (element.hasChildren)
      visitor_.End(open_.size(), element.name);
    else
      visitor_.Field(open_.size(), parent, element.name, text_);
    text_.clear();
  }

  xmlTextReaderPtr reader_;
  ElementVisitor& visitor_;
  std::vector<Open> open_;  // names live in the reader's dictionary
  std::string text_;
};

}  // namespace

std::string ReadXml(const XmlSchemas& schemas, const std::string& schemaFile, const XmlSource& source,
                    ElementVisitor& visitor) {
  xmlSchemaPtr schema = schemas.Schema(schemaFile);
  if (!schema) return "no schema " + schemaFile;
  const int flags = XML_PARSE_NONET | XML_PARSE_NOWARNING;
  XmlFirstError error;
  // Errors before the reader has its handler (and the generic ones) come
  // through this thread's handler.
  xmlSetStructuredErrorFunc(&error, &XmlFirstError::Collect);
  struct Restore {
    ~Restore() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  } restore;
  std::unique_ptr<xmlTextReader, ReaderFree> reader(
      xmlReaderForIO(&Pull, &NoClose, const_cast<XmlSource*>(&source), "", nullptr, flags));
  if (!reader) return "cannot be read: " + (error.text.empty() ? std::string("out of memory") : error.text);
  xmlTextReaderSetStructuredErrorHandler(reader.get(), &XmlFirstError::Collect, &error);
  if (xmlTextReaderSetSchema(reader.get(), schema) != 0) return "cannot be validated against " + schemaFile;
  Walk walk(reader.get(), visitor);
  int rc = -1;
  try {
    rc = walk.Run();
  } catch (...) {
    // What the visitor found in a document the reader already faulted is
    // that fault's consequence: the reader's finding is the reason.
    if (error.text.empty()) throw;
  }
  if (rc == 1 && error.text.empty() && xmlTextReaderIsValid(reader.get()) == 1) return {};
  if (error.validity) return "not valid: " + error.text;
  if (!error.text.empty()) return "not well-formed: " + error.text;
  if (rc == 1) return "not valid: rejected";
  return "not well-formed: no document";
}

std::string ReadXml(const XmlSchemas& schemas, const std::string& schemaFile, std::string_view text,
                    ElementVisitor& visitor) {
  size_t at = 0;
  XmlSource source = [&](char* buffer, int len) {
    const size_t n = std::min(static_cast<size_t>(len), text.size() - at);
    std::memcpy(buffer, text.data() + at, n);
    at += n;
    return static_cast<int>(n);
  };
  return ReadXml(schemas, schemaFile, source, visitor);
}

}  // namespace kq::bureau
