/*
 * Pulls a file through libxml2's reader and turns its nodes into Start, Text and End calls on a
 * visitor. Pull feeds the bytes, and ReadMember loops until the visitor is done, the document ends
 * or an error occurs. The file and Source are declared before the reader because it reads through
 * them until it is freed.
 */
#include "src/declare/member_stream.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kq/base/file_system.h"

namespace kq::feedback {

namespace {

struct ReaderFree {
  void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};

// The file as libxml2 pulls it: the count of bytes, 0 at the end, -1 when
// the file cannot be read.
struct Source {
  // Borrowed; ReadMember owns the file.
  ReadableFile* file;
  std::string piece;
};
int Pull(void* context, char* buffer, int len) {
  auto* source = static_cast<Source*>(context);
  if (len <= 0) return 0;
  // A piece longer than len would overrun libxml2's buffer in the copy below.
  if (!source->file->Read(static_cast<size_t>(len), &source->piece).ok() || source->piece.size() > static_cast<size_t>(len))
    return -1;
  std::memcpy(buffer, source->piece.data(), source->piece.size());
  return static_cast<int>(source->piece.size());
}
// Nothing to close here: ReadMember's unique_ptr does it.
int NoClose(void*) { return 0; }
void Quiet(void*, xmlErrorPtr) {}

}  // namespace

bool ReadMember(const std::string& path, MemberVisitor& visitor) {
  std::unique_ptr<ReadableFile> file;
  if (!Files().OpenReadable(path, &file).ok()) return false;
  Source source{file.get(), {}};
  constexpr int kFlags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  // Errors before the reader has its handler come through this thread's.
  xmlSetStructuredErrorFunc(nullptr, &Quiet);
  // Also runs when the visitor throws.
  struct Restore {
    ~Restore() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  } restore;
  std::unique_ptr<xmlTextReader, ReaderFree> reader(
      xmlReaderForIO(&Pull, &NoClose, &source, "", "UTF-8", kFlags));
  if (!reader) return false;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), &Quiet, nullptr);
  xmlTextReader* r = reader.get();
  bool element = false;
  int rc;
  while ((rc = xmlTextReaderRead(r)) == 1) {
    const int depth = xmlTextReaderDepth(r);
    if (depth < 0) return false;
    const size_t at = static_cast<size_t>(depth);
    switch (xmlTextReaderNodeType(r)) {
      case XML_READER_TYPE_ELEMENT:
        element = true;
        visitor.Start(at, reinterpret_cast<const char*>(xmlTextReaderConstName(r)));
        // libxml2 reports no end node for <a/>, so End is called here to keep the calls paired.
        if (xmlTextReaderIsEmptyElement(r)) visitor.End(at);
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
        // A text node lies one level below its element: text at depth 2 belongs to the element at
        // depth 1.
        if (at > 0)
          if (const xmlChar* v = xmlTextReaderConstValue(r)) visitor.Text(at - 1, reinterpret_cast<const char*>(v));
        break;
      case XML_READER_TYPE_END_ELEMENT:
        visitor.End(at);
        break;
      default:
        break;
    }
    if (visitor.Done()) return true;
  }
  // 0 is the regular end of the document, -1 a parse or read error.
  return rc == 0 && element;
}

}  // namespace kq::feedback
