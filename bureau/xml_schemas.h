// The bureau's XML schemas (data/bureau/*.xsd), compiled once, shared by
// every reading (xml_stream.h) that validates against one of them.
#pragma once

#include <map>
#include <memory>
#include <string>

struct _xmlSchema;

namespace kq::bureau {

class XmlSchemas {
 public:
  // Compiles every schema named in kSchemaFiles from dir; raises
  // std::runtime_error naming the schema that does not compile.
  explicit XmlSchemas(const std::string& dir);
  ~XmlSchemas();
  XmlSchemas(const XmlSchemas&) = delete;
  XmlSchemas& operator=(const XmlSchemas&) = delete;

  // The compiled schema of that file, null when there is none. Compiled
  // schemas are only read, so every thread's reader may use them at once.
  _xmlSchema* Schema(const std::string& schemaFile) const;

 private:
  struct Compiled;
  std::map<std::string, std::unique_ptr<Compiled>> schemas_;
};

}  // namespace kq::bureau
