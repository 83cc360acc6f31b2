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

struct ValidatorFree {
  void operator()(xmlSchemaValidCtxt* v) const { xmlSchemaFreeValidCtxt(v); }
};
struct ParserFree {
  void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};

}  // namespace

// libxml2 calls C functions: what the handler raises is kept and ends the
// parsing instead of unwinding through the parser.
struct SaxCallbacks {
  template <class F>
  static void Guarded(void* user, F f) {
    auto* doc = static_cast<SaxDocument*>(user);
    if (doc->raised_) return;
    try {
      f(doc->handler_);
    } catch (...) {
      doc->raised_ = std::current_exception();
      doc->Stop();
    }
  }
  static void Start(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                    int, const xmlChar**) {
    Guarded(user, [&](SaxHandler& h) { h.Start(Name(localname)); });
  }
  static void End(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*) {
    Guarded(user, [&](SaxHandler& h) { h.End(Name(localname)); });
  }
  static void Text(void* user, const xmlChar* text, int len) {
    if (len > 0)
      Guarded(user, [&](SaxHandler& h) { h.Text({reinterpret_cast<const char*>(text), static_cast<size_t>(len)}); });
  }
  struct Pulling {
    SaxDocument* doc;
    const SaxDocument::Source* source;
  };
  static int Pull(void* context, char* buffer, int len) {
    auto* p = static_cast<Pulling*>(context);
    if (p->doc->stopped_) return 0;  // the rest is not read
    const int n = (*p->source)(buffer, len);
    if (n < 0) p->doc->sourceFailed_ = true;
    return n;
  }
  static int NoClose(void*) { return 0; }
};

SaxDocument::SaxDocument(xmlSchemaPtr schema, SaxHandler& handler) : schema_(schema), handler_(handler) {}

std::string SaxDocument::Run(const std::function<xmlParserCtxt*(void* sax, void* user)>& open, bool hugeText) {
  XmlFirstError error;
  std::unique_ptr<xmlSchemaValidCtxt, ValidatorFree> validator(xmlSchemaNewValidCtxt(schema_));
  if (!validator) return "cannot be read: out of memory";
  xmlSchemaSetValidStructuredErrors(validator.get(), &XmlFirstError::Collect, &error);

  // The plug forwards to this handler and restores the two pointers it was
  // given when it is taken out: all three live until then.
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = &SaxCallbacks::Start;
  sax.endElementNs = &SaxCallbacks::End;
  sax.characters = &SaxCallbacks::Text;
  sax.cdataBlock = &SaxCallbacks::Text;
  xmlSAXHandlerPtr plugged = &sax;
  void* user = this;
  xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validator.get(), &plugged, &user);
  if (!plug) return "cannot be read: out of memory";
  struct Unplug {
    xmlSchemaSAXPlugPtr plug;
    ~Unplug() { xmlSchemaSAXUnplug(plug); }
  } unplug{plug};

  ErrorsTo to(error);
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(open(plugged, user));
  if (!parser) return "cannot be read: " + (error.text.empty() ? std::string("out of memory") : error.text);
  // Texts past libxml2's 10 MB only where the caller bounds the document.
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOWARNING | (hugeText ? XML_PARSE_HUGE : 0));
  parser_ = parser.get();
  error_ = &error;
  stopped_ = faultAtStop_ = sourceFailed_ = false;
  raised_ = nullptr;
  const int rc = xmlParseDocument(parser.get());
  parser_ = nullptr;
  error_ = nullptr;
  auto fault = [&] { return (error.validity ? "not valid: " : "not well-formed: ") + error.text; };
  if (sourceFailed_) return "cannot be read";
  if (stopped_) {
    if (faultAtStop_) return fault();
    if (raised_) std::rethrow_exception(raised_);
    return {};
  }
  if (!error.text.empty()) return fault();
  if (rc != 0 || !parser->wellFormed) return "not well-formed: no document";
  if (xmlSchemaIsValid(validator.get()) != 1) return "not valid: rejected";
  return {};
}

std::string SaxDocument::Parse(std::string_view text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return "not well-formed: too large";
  return Run(
      [&](void* sax, void* user) -> xmlParserCtxt* {
        xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()));
        if (!parser) return nullptr;
        // The parser's own handler gives way to the plugged one (the
        // parser frees it at the end, so it gets a copy).
        auto* copy = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
        if (!copy) {
          xmlFreeParserCtxt(parser);
          return nullptr;
        }
        *copy = *static_cast<xmlSAXHandler*>(sax);
        if (parser->sax != reinterpret_cast<xmlSAXHandler*>(&xmlDefaultSAXHandler)) xmlFree(parser->sax);
        parser->sax = copy;
        parser->userData = user;
        return parser;
      },
      true);
}

std::string SaxDocument::Parse(const Source& source, bool boundedSource) {
  SaxCallbacks::Pulling pulling{this, &source};
  return Run(
      [&](void* sax, void* user) {
        return xmlCreateIOParserCtxt(static_cast<xmlSAXHandler*>(sax), user, &SaxCallbacks::Pull,
                                     &SaxCallbacks::NoClose, &pulling, XML_CHAR_ENCODING_NONE);
      },
      boundedSource);
}

// Not xmlStopParser: it frees the input while the schema's plug still has
// the text it is handing on. With SAX off the parser only scans on (a
// source is ended at once); what it finds after is not the answer.
void SaxDocument::Stop() {
  if (stopped_) return;
  stopped_ = true;
  faultAtStop_ = error_ && !error_->text.empty();
  if (parser_) parser_->disableSAX = 1;
}

}  // namespace kq::bureau
