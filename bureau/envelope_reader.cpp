/*
 * Reads an envelope in two passes, so that neither the document in it nor the archive in that is
 * held in memory whole. The first parse collects the expand items and writes the body's text to a
 * scratch file; the second reads that file as XML of its own and decodes ywbw into the archive's
 * file. Each handler follows its position with OpenElements and can stop its parser with a reason.
 * An empty answer means success; after a failure the Envelope may be partly filled.
 */
#include "bureau/envelope_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "bureau/cdata_splitter.h"
#include "bureau/sax_document.h"
#include "bureau/scratch_file.h"
#include "bureau/taxml_names.h"
#include "bureau/xml_schemas.h"
#include "kq/base/base64.h"

namespace kq::bureau {
namespace {

// The open elements' names and the text of the innermost, each text
// bounded but the one the document hands on.
class OpenElements {
 public:
  explicit OpenElements(size_t maxFieldBytes) : maxFieldBytes_(maxFieldBytes) {}
  void Start(std::string_view name) {
    names_.emplace_back(name);
    // Text is kept only since the last tag: in "<a>x<b>y</b>z</a>" b ends with "y" and a with "z".
    text_.clear();
  }
  // False when the element's text is past the limit.
  bool Add(std::string_view piece) {
    // Tested before appending, so the text never grows past the limit: with a limit of 10 and 6
    // bytes held, 4 more fit and 5 are refused.
    if (text_.size() + piece.size() > maxFieldBytes_) return false;
    text_ += piece;
    return true;
  }
  void End() {
    if (!names_.empty()) names_.pop_back();
    text_.clear();
  }
  // The open elements are exactly these, from the root.
  bool At(std::initializer_list<std::string_view> path) const {
    // The sizes must be compared first, as std::equal reads as many names as the path has.
    return names_.size() == path.size() && std::equal(path.begin(), path.end(), names_.begin());
  }
  size_t Depth() const { return names_.size(); }
  const std::string& Innermost() const { return names_.back(); }
  const std::string& text() const { return text_; }
  size_t limit() const { return maxFieldBytes_; }

 private:
  size_t maxFieldBytes_;
  std::vector<std::string> names_;
  std::string text_;
};

std::string TooLong(const char* document, const std::string& element, size_t limit) {
  return std::string(document) + "'s element " + element + " is longer than " + std::to_string(limit) + " bytes";
}

// The declaration document: the fields of its root, the archive decoded as
// its text comes.
class DocumentHandler : public SaxHandler {
 public:
  DocumentHandler(Envelope& out, size_t maxFieldBytes) : out_(out), open_(maxFieldBytes) {}
  void Start(std::string_view name) override { open_.Start(name); }
  void Text(std::string_view piece) override {
    if (open_.Depth() == 2 && open_.Innermost() == "ywbw") {
      // The archive's text bypasses the field limit. The decoder is a member because a piece may
      // end inside a group of four characters, and the next one carries on from there.
      if (!decoder_.Add(piece, decoded_)) Refuse("ywbw is not Base64");
      if (decoded_.size() >= kFlushBytes) Flush();
    } else if (!open_.Add(piece)) {
      Refuse(TooLong("the declaration document", open_.Innermost(), open_.limit()));
    }
  }
  void End(std::string_view name) override {
    // Only the root's direct children are kept, and a repeated one overwrites the earlier. This
    // must precede open_.End(), which drops the text. The flush writes what stayed below
    // kFlushBytes.
    if (open_.Depth() == 2) {
      if (name == "ywbw") {
        hasArchive = true;
        Flush();
      } else
        fields[std::string(name)] = open_.text();
    }
    open_.End();
  }
  void Refuse(std::string why) {
    // The first reason stands; later pieces may still arrive with troubles that follow from it.
    if (!refused.empty()) return;
    refused = std::move(why);
    if (parser) parser->Stop();
  }
  bool ArchiveComplete() const { return decoder_.Finish(); }
  // The archive's bytes decoded so far to its file.
  void Flush() {
    out_.archive->Write(decoded_.data(), decoded_.size());
    decoded_.clear();
  }

  SaxDocument* parser = nullptr;
  std::map<std::string, std::string> fields;
  bool hasArchive = false;
  std::string refused;

 private:
  static constexpr size_t kFlushBytes = 256 << 10;
  Envelope& out_;
  OpenElements open_;
  Base64Decoder decoder_;
  std::string decoded_;
};

// The envelope: its expand items and its body's text.
class EnvelopeHandler : public SaxHandler {
 public:
  EnvelopeHandler(Envelope& out, size_t maxFieldBytes) : out_(out), open_(maxFieldBytes) {}
  void Start(std::string_view name) override {
    open_.Start(name);
    // Set at the start tag, so an empty body counts as present and is left to the second parse to
    // judge.
    if (open_.At({"service", "body"})) hasBody = true;
  }
  void Text(std::string_view piece) override {
    // Only text directly in the body goes to the file, without a limit; text of other elements is
    // bounded.
    if (open_.At({"service", "body"})) {
      body.Write(piece.data(), piece.size());
    } else if (!open_.Add(piece)) {
      refused = TooLong("the envelope", open_.Innermost(), open_.limit());
      Stop();
    }
  }
  void End(std::string_view) override {
    if (open_.At({"service", "head", "expand", "name"})) name_ = open_.text();
    if (open_.At({"service", "head", "expand", "value"})) value_ = open_.text();
    if (open_.At({"service", "head", "expand"})) {
      out_.expand[name_] = value_;
      // Cleared so that an expand without a name or value does not take over the previous one's.
      name_.clear();
      value_.clear();
    }
    open_.End();
  }

  SaxDocument* parser = nullptr;
  bool hasBody = false;
  ScratchFile body;  // the declaration document
  std::string refused;

 private:
  void Stop() {
    if (parser) parser->Stop();
  }
  Envelope& out_;
  OpenElements open_;
  std::string name_, value_;
};

std::string Field(const std::map<std::string, std::string>& fields, const char* name, bool& missing,
                  std::string& why) {
  auto it = fields.find(name);
  if (it != fields.end()) return it->second;
  // Only the first missing field is named: without djxh and ywlxDm the reason is djxh, as it is
  // asked for first.
  if (!missing) why = std::string("element taxML/") + name + " is missing";
  missing = true;
  return {};
}

}  // namespace

std::string ReadEnvelope(const XmlSchemas& schemas, std::string_view text, Envelope& out,
                         const EnvelopeLimits& limits) {
  size_t at = 0;
  return ReadEnvelope(
      schemas,
      [&](char* buf, int len) {
        // A text of 10 bytes read with len 4 gives 4, 4, 2 and then 0, which marks the end; a
        // negative len counts as 0.
        const size_t n = std::min(text.size() - at, static_cast<size_t>(std::max(len, 0)));
        std::copy_n(text.data() + at, n, buf);
        at += n;
        return static_cast<int>(n);
      },
      out, limits);
}

std::string ReadEnvelope(const XmlSchemas& schemas, const XmlSource& source, Envelope& out,
                         const EnvelopeLimits& limits) {
  _xmlSchema* envelopeSchema = schemas.Schema(kEnvelopeSchema);
  _xmlSchema* documentSchema = schemas.Schema(kDeclarationSchema);
  if (!envelopeSchema) return std::string("no schema ") + kEnvelopeSchema;
  if (!documentSchema) return std::string("no schema ") + kDeclarationSchema;

  EnvelopeHandler envelopeHandler(out, limits.maxFieldBytes);
  SaxDocument envelope(envelopeSchema, envelopeHandler);
  envelopeHandler.parser = &envelope;
  CdataSplitter envelopeBytes(source);
  if (std::string why = envelope.Parse([&](char* buf, int len) { return envelopeBytes.Read(buf, len); }, true);
      !why.empty())
    return "the envelope is " + why;
  if (!envelopeHandler.refused.empty()) return envelopeHandler.refused;
  if (!envelopeHandler.hasBody) return "the envelope has no body";

  // Must exist before the second parse, as the handler's Flush writes straight into it.
  out.archive = std::make_unique<ScratchFile>();
  DocumentHandler documentHandler(out, limits.maxFieldBytes);
  SaxDocument document(documentSchema, documentHandler);
  documentHandler.parser = &document;
  envelopeHandler.body.Rewind();
  CdataSplitter documentBytes([&](char* buf, int len) { return envelopeHandler.body.Read(buf, len); });
  std::string why = document.Parse([&](char* buf, int len) { return documentBytes.Read(buf, len); }, true);
  if (!why.empty()) return "the declaration document in the envelope is " + why;
  if (!documentHandler.refused.empty()) return documentHandler.refused;
  if (!documentHandler.hasArchive) return "element taxML/ywbw is missing";
  if (!documentHandler.ArchiveComplete()) return "ywbw is not Base64";
  // An empty ywbw element sets hasArchive too, so only the size tells that nothing was decoded.
  if (out.archive->size() == 0) return "ywbw holds no archive";

  bool missing = false;
  const auto& fields = documentHandler.fields;
  out.jywysbh = Field(fields, "jywysbh", missing, why);
  out.djxh = Field(fields, "djxh", missing, why);
  const std::string sblx = Field(fields, "sblxDm", missing, why);
  out.ywlxDm = Field(fields, "ywlxDm", missing, why);
  if (missing) return why;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(sblx.c_str(), &end, 10);
  // An empty text needs its own test, since strtoll stops at its end just as after a number. "12x"
  // leaves end at 'x'. Overflow shows only in errno, hence the reset before the call.
  if (sblx.empty() || *end != '\0' || errno == ERANGE) return "element sblxDm is no number: " + sblx;
  out.sblxDm = v;
  return {};
}

}  // namespace kq::bureau
