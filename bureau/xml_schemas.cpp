#include "bureau/xml_schemas.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "bureau/taxml_names.h"

namespace kq::bureau {
namespace {

// Keeps the first error libxml2 reports, with its line.
struct FirstError {
  std::string text;
  static void Collect(void* user, xmlErrorPtr error) {
    auto* self = static_cast<FirstError*>(user);
    if (!self->text.empty() || !error || !error->message) return;
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    self->text = "line " + std::to_string(error->line) + ": " + message;
  }
};

struct DocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

struct XmlSchemas::Compiled {
  xmlSchemaPtr schema = nullptr;
  ~Compiled() { xmlSchemaFree(schema); }
};

XmlSchemas::XmlSchemas(const std::string& dir) {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (const char* file : kSchemaFiles) {
    std::string path = folder + file;
    FirstError error;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    if (!parser) throw std::runtime_error("cannot read the schema " + path);
    xmlSchemaSetParserStructuredErrors(parser, &FirstError::Collect, &error);
    auto compiled = std::make_unique<Compiled>();
    compiled->schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!compiled->schema) throw std::runtime_error("the schema " + path + " does not compile: " + error.text);
    schemas_[file] = std::move(compiled);
  }
}

XmlSchemas::~XmlSchemas() = default;

std::string XmlSchemas::Check(std::string_view text, const std::string& schemaFile) const {
  auto it = schemas_.find(schemaFile);
  if (it == schemas_.end()) return "no schema " + schemaFile;

  if (text.size() > static_cast<size_t>(INT32_MAX)) return "not well-formed: too large";
  // libxml2 keeps this handler per thread; the parse reports through it.
  FirstError parseError;
  xmlSetStructuredErrorFunc(&parseError, &FirstError::Collect);
  std::unique_ptr<xmlDoc, DocDeleter> doc(
      xmlReadMemory(text.data(), static_cast<int>(text.size()), "", nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING));
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc) return "not well-formed: " + (parseError.text.empty() ? std::string("no document") : parseError.text);

  FirstError validError;
  xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(it->second->schema);
  if (!validator) return "out of memory";
  xmlSchemaSetValidStructuredErrors(validator, &FirstError::Collect, &validError);
  int rc = xmlSchemaValidateDoc(validator, doc.get());
  xmlSchemaFreeValidCtxt(validator);
  if (rc != 0) return "not valid: " + (validError.text.empty() ? std::string("rejected") : validError.text);
  return {};
}

}  // namespace kq::bureau
