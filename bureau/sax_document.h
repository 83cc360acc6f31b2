// A document read through libxml2's SAX parser with one of the bureau's
// schemas plugged in: it is validated as it is parsed and no tree is built. The handler sees each element start and end, and its text
// (text and CDATA alike) in the pieces the parser hands over (a CDATA
// section whole: libxml2 2.9's push parser rescans a long section that
// holds no '>' for its end at every piece, so documents are parsed whole
// from memory, or pulled through a CdataSplitter). No DTD, external
// entity or network resource is loaded. A text of a document in memory may
// pass libxml2's 10 MB limit (its size is the caller's bound); one of a
// document pulled from a source only when the caller bounds the source.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

struct _xmlSchema;
struct _xmlParserCtxt;

namespace kq::bureau {

struct XmlFirstError;

class SaxHandler {
 public:
  // The element's local name, valid while the document is parsed.
  virtual void Start(std::string_view name) = 0;
  virtual void Text(std::string_view piece) = 0;
  virtual void End(std::string_view name) = 0;

 protected:
  ~SaxHandler() = default;
};

class SaxDocument {
 public:
  SaxDocument(_xmlSchema* schema, SaxHandler& handler);
  ~SaxDocument() = default;
  SaxDocument(const SaxDocument&) = delete;
  SaxDocument& operator=(const SaxDocument&) = delete;

  // Reads the text once: empty when it is well-formed and valid, else
  // "not well-formed: line 3: ..." or "not valid: line 5: ...". Empty too
  // when the handler stopped it (the handler keeps why); "cannot be read"
  // when libxml2 could not make its parser.
  std::string Parse(std::string_view text);
  // The same for a document pulled from a source a piece at a time (the
  // count, 0 at the end, -1 when it cannot be read: then "cannot be read").
  // An exception the handler raises ends the parsing and propagates, unless
  // the parser had found a fault before it (then that fault is the answer).
  using Source = std::function<int(char* buf, int len)>;
  std::string Parse(const Source& source, bool boundedSource = false);
  // Ends the parsing from the handler's callbacks.
  void Stop();
  bool stopped() const { return stopped_; }

 private:
  // Runs the parser that open() makes (given the SAX handler and its user
  // data) over the whole document.
  std::string Run(const std::function<_xmlParserCtxt*(void* sax, void* user)>& open, bool hugeText);
  friend struct SaxCallbacks;

  _xmlSchema* schema_;
  SaxHandler& handler_;
  _xmlParserCtxt* parser_ = nullptr;  // while Parse runs
  XmlFirstError* error_ = nullptr;  // while Parse runs
  bool stopped_ = false;
  bool faultAtStop_ = false;  // the parser had found a fault when it was stopped
  bool sourceFailed_ = false;
  std::exception_ptr raised_;  // what the handler raised
};

}  // namespace kq::bureau
