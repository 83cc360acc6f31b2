/*
 * Parses every listed schema file with libxml2 at construction and keeps the results in a map that
 * lookups by file name only read, so one missing or broken schema fails the whole construction.
 */
#include "bureau/xml_schemas.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <mutex>
#include <stdexcept>

#include "bureau/taxml_names.h"
#include "bureau/xml_first_error.h"

namespace kq::bureau {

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
    XmlFirstError error;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    if (!parser) throw std::runtime_error("cannot read the schema " + path);
    xmlSchemaSetParserStructuredErrors(parser, &XmlFirstError::Collect, &error);
    auto compiled = std::make_unique<Compiled>();
    compiled->schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!compiled->schema) throw std::runtime_error("the schema " + path + " does not compile: " + error.text);
    // Keyed by the bare name from the list, without the folder, so Schema() must be asked for that
    // same name.
    schemas_[file] = std::move(compiled);
  }
}

// Compiled is complete only in this file, so the map's unique_ptrs have to be destroyed from here.
XmlSchemas::~XmlSchemas() = default;

xmlSchemaPtr XmlSchemas::Schema(const std::string& schemaFile) const {
  auto it = schemas_.find(schemaFile);
  return it == schemas_.end() ? nullptr : it->second->schema;
}

}  // namespace kq::bureau
