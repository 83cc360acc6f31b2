// The bureau's XML schemas (data/bureau/*.xsd), compiled once, and the
// check of a document against one of them with libxml2.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kq::bureau {

class XmlSchemas {
 public:
  // Compiles every schema named in kSchemaFiles from dir; raises
  // std::runtime_error naming the schema that does not compile.
  explicit XmlSchemas(const std::string& dir);
  ~XmlSchemas();
  XmlSchemas(const XmlSchemas&) = delete;
  XmlSchemas& operator=(const XmlSchemas&) = delete;

  // Empty when the text is well-formed and valid against the schema; else
  // why not ("not well-formed: line 3: ..." or "not valid: line 5: ...").
  // No external entity or DTD is loaded.
  std::string Check(std::string_view text, const std::string& schemaFile) const;

 private:
  struct Compiled;
  std::map<std::string, std::unique_ptr<Compiled>> schemas_;
};

}  // namespace kq::bureau
