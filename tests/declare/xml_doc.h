// A parsed XML document for the tests (libxml2): well-formedness and the
// texts of elements by name.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

namespace kq::test {

class XmlDoc {
 public:
  explicit XmlDoc(const std::string& text)
      : doc_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "file.xml", nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE)) {}
  ~XmlDoc() { xmlFreeDoc(doc_); }
  // The destructor frees doc_, so a copied object would free the same tree twice.
  XmlDoc(const XmlDoc&) = delete;
  XmlDoc& operator=(const XmlDoc&) = delete;

  bool ok() const { return doc_ != nullptr; }
  std::string RootName() const { return doc_ ? Name(xmlDocGetRootElement(doc_)) : ""; }
  // The text of every element with that local name, in document order.
  std::vector<std::string> Texts(const std::string& name) const {
    std::vector<std::string> out;
    if (doc_) Collect(xmlDocGetRootElement(doc_), name, out);
    return out;
  }
  std::string Text(const std::string& name, size_t nth = 0) const {
    std::vector<std::string> all = Texts(name);
    return nth < all.size() ? all[nth] : "<none>";
  }
  size_t Count(const std::string& name) const { return Texts(name).size(); }
  // The namespace of the root element.
  std::string RootNamespace() const {
    xmlNodePtr root = doc_ ? xmlDocGetRootElement(doc_) : nullptr;
    return root && root->ns && root->ns->href ? reinterpret_cast<const char*>(root->ns->href) : "";
  }
  // An attribute of the root element.
  std::string RootAttribute(const std::string& name) const {
    if (!doc_) return "";
    for (xmlAttrPtr a = xmlDocGetRootElement(doc_)->properties; a; a = a->next)
      if (Qualified(a) == name) {
        // libxml2 allocates this string, so it is copied before xmlFree; a null result becomes "".
        xmlChar* v = xmlNodeListGetString(doc_, a->children, 1);
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
      }
    return "";
  }

 private:
  static std::string Name(xmlNodePtr n) { return n ? reinterpret_cast<const char*>(n->name) : ""; }
  static std::string Qualified(xmlAttrPtr a) {
    std::string n = reinterpret_cast<const char*>(a->name);
    return a->ns && a->ns->prefix ? reinterpret_cast<const char*>(a->ns->prefix) + (":" + n) : n;
  }
  // Takes a match before its descendants, which keeps document order, and goes on into the match
  // itself. An element's content includes the text of its descendants: for "a", <a>1<a>2</a></a>
  // gives "12" and then "2".
  static void Collect(xmlNodePtr node, const std::string& name, std::vector<std::string>& out) {
    for (xmlNodePtr n = node; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE) continue;
      if (Name(n) == name) {
        xmlChar* v = xmlNodeGetContent(n);
        out.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
        xmlFree(v);
      }
      Collect(n->children, name, out);
    }
  }
  xmlDocPtr doc_;
};

}  // namespace kq::test
