#include "bureau/sax_document.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <memory>

#include "bureau/xml_first_error.h"

namespace kq::bureau {
namespace {

// The parser's own errors reach this thread's structured handler: this
// document's collector while it is parsed, the previous one after.
class ErrorsTo {
 public:
  explicit ErrorsTo(XmlFirstError& first) : handler_(xmlStructuredError), context_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(&first, &XmlFirstError::Collect);
  }
  ~ErrorsTo() { xmlSetStructuredErrorFunc(context_, handler_); }
  ErrorsTo(const ErrorsTo&) = delete;
  ErrorsTo& operator=(const ErrorsTo&) = delete;

 private:
  xmlStructuredErrorFunc handler_;
  void* context_;
};

std::string_view Name(const xmlChar* name) { return name ? reinterpret_cast<const char*>(name) : ""; }
SaxHandler& HandlerOf(void* user) { return *static_cast<SaxHandler*>(user); }

void OnStart(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
             const xmlChar**) {
  HandlerOf(user).Start(Name(localname));
}
void OnEnd(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*) { HandlerOf(user).End(Name(localname)); }
void OnText(void* user, const xmlChar* text, int len) {
  if (len > 0) HandlerOf(user).Text({reinterpret_cast<const char*>(text), static_cast<size_t>(len)});
}

struct ValidatorFree {
  void operator()(xmlSchemaValidCtxt* v) const { xmlSchemaFreeValidCtxt(v); }
};
struct ParserFree {
  void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};

}  // namespace

SaxDocument::SaxDocument(xmlSchemaPtr schema, SaxHandler& handler) : schema_(schema), handler_(handler) {}

std::string SaxDocument::Parse(std::string_view text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return "not well-formed: too large";
  XmlFirstError error;
  std::unique_ptr<xmlSchemaValidCtxt, ValidatorFree> validator(xmlSchemaNewValidCtxt(schema_));
  if (!validator) return "cannot be read: out of memory";
  xmlSchemaSetValidStructuredErrors(validator.get(), &XmlFirstError::Collect, &error);

  // The plug forwards to this handler and restores the two pointers it was
  // given when it is taken out: all three live until then.
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = &OnStart;
  sax.endElementNs = &OnEnd;
  sax.characters = &OnText;
  sax.cdataBlock = &OnText;
  xmlSAXHandlerPtr plugged = &sax;
  void* user = &handler_;
  xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validator.get(), &plugged, &user);
  if (!plug) return "cannot be read: out of memory";
  struct Unplug {
    xmlSchemaSAXPlugPtr plug;
    ~Unplug() { xmlSchemaSAXUnplug(plug); }
  } unplug{plug};

  ErrorsTo to(error);
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())));
  if (!parser) return "cannot be read: " + (error.text.empty() ? std::string("out of memory") : error.text);
  // The parser's own handler gives way to the plugged one (the parser
  // frees it at the end, so it gets a copy).
  auto* copy = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
  if (!copy) return "cannot be read: out of memory";
  *copy = *plugged;
  if (parser->sax != reinterpret_cast<xmlSAXHandler*>(&xmlDefaultSAXHandler)) xmlFree(parser->sax);
  parser->sax = copy;
  parser->userData = user;
  // Texts past libxml2's 10 MB: the caller bounds the whole document.
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  parser_ = parser.get();
  stopped_ = false;
  const int rc = xmlParseDocument(parser.get());
  parser_ = nullptr;
  if (stopped_ && error.text.empty()) return {};
  if (!error.text.empty()) return (error.validity ? "not valid: " : "not well-formed: ") + error.text;
  if (rc != 0 || !parser->wellFormed) return "not well-formed: no document";
  if (xmlSchemaIsValid(validator.get()) != 1) return "not valid: rejected";
  return {};
}

void SaxDocument::Stop() {
  stopped_ = true;
  if (parser_) xmlStopParser(parser_);
}

}  // namespace kq::bureau
