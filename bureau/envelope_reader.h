// Reading the submission envelope without building a tree of it: the
// envelope is pulled through a SAX parser with its schema plugged in, which
// keeps its head's items and writes the text of its body (the declaration
// document) to a scratch file as it comes; that text is pulled through a
// second one with the document's schema, which keeps its fields and
// decodes its Base64 archive as it is handed over. Both are read through a
// CdataSplitter, so no long section is held whole. The texts but the body
// and the archive are bounded as they are read; the source's length is the
// caller's bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bureau/scratch_file.h"
#include "bureau/xml_stream.h"

namespace kq::bureau {

class XmlSchemas;

// The submission envelope: the head's expand items and the fields of the
// declaration document of its body, with its archive decoded.
struct Envelope {
  std::map<std::string, std::string> expand;  // name -> value
  std::string jywysbh, djxh, ywlxDm;
  std::unique_ptr<ScratchFile> archive;  // the zip archive that ywbw carries in Base64
  int64_t sblxDm = -1;
};

struct EnvelopeLimits {
  // The text of any element but the body and the archive: past it the
  // envelope is refused as it is read.
  size_t maxFieldBytes = 64 << 10;
};

// Empty, or why the envelope cannot be read ("the envelope is not valid:
// line 3: ...", "the declaration document in the envelope is not
// well-formed: ...", a field past its limit, "ywbw is not Base64").
std::string ReadEnvelope(const XmlSchemas& schemas, const XmlSource& source, Envelope& out,
                         const EnvelopeLimits& limits = {});
std::string ReadEnvelope(const XmlSchemas& schemas, std::string_view text, Envelope& out,
                         const EnvelopeLimits& limits = {});

}  // namespace kq::bureau
