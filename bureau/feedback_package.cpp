/*
 * Builds the reply files of a feedback in memory. PackageMembers renders a PackageContent as named
 * XML texts, ZipOf packs them, and PackageFile names the archive; HeadFile then lists the finished
 * packages. Break alters that list on request, so it has to run after the packages are made and
 * before the head is written if the head is to name what is really sent.
 */
#include "bureau/feedback_package.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

#include "bureau/taxml_reader.h"
#include "bureau/xml_text.h"

namespace kq::bureau {
namespace {

// A member of that kind (its xsi:type in the bureau's member schema).
std::string Document(const char* type, const std::string& inner) {
  // The inner text is inserted as markup without escaping, so callers build it from finished
  // elements.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<taxML xsi:type=\"") + type + "\" xmlns=\"" +
         kFeedbackNamespace + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + inner + "</taxML>\n";
}

// Drops one reference, not necessarily the source itself: libzip frees it when the last reference
// goes.
struct SourceCloser {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};

}  // namespace

// The declaration result is put in unconditionally; the other members depend on what the content
// holds. With a deduction and the summary flag but no invalidation or assignments, the list is
// sbfk.xml, kkfk.xml, fkxx.xml.
std::vector<std::pair<std::string, std::string>> PackageMembers(const PackageContent& p) {
  std::vector<std::pair<std::string, std::string>> members;
  members.emplace_back("sbfk.xml", Document("sbfkResponse", "<sbfkbody><sbfk>" + XmlElement("jywysbh", p.WYSBH) +
                                            XmlElement("sfcg", std::to_string(p.result)) + XmlElement("fkxx", p.message) +
                                            "</sbfk></sbfkbody>"));
  if (p.deduction)
    members.emplace_back("kkfk.xml", Document("kkfkResponse", "<kkfkbody><kkfk>" + XmlElement("jywysbh", p.WYSBH) +
                                              XmlElement("sfcg", std::to_string(p.deduction->result)) +
                                              XmlElement("fkxx", p.deduction->message) +
                                              XmlElement("ykkhj", AmountText(p.deduction->due)) +
                                              XmlElement("ykje", AmountText(p.deduction->paid)) + "</kkfk></kkfkbody>"));
  // NextPackage clears the flag for a withdrawn declaration, whose package then goes out without
  // this member.
  if (p.summary) members.emplace_back("fkxx.xml", Document("fkxxResponse", "<fkxxbody>" + XmlElement("jywysbh", p.WYSBH) + "</fkxxbody>"));
  if (p.invalidation) {
    // A treatment other than kGrant gives "0". A request treated as lost is not saved, so it does
    // not arrive here from ReceiveInvalidation.
    const bool granted = p.invalidation->treatment == kGrant;
    members.emplace_back("zffk.xml", Document("zffkResponse", "<zffk>" + XmlElement("WYSBH", p.WYSBH) + XmlElement("ZFPCH", p.invalidation->ZFPCH) +
                                              XmlElement("FKXX", p.invalidation->message) + XmlElement("SFCG", granted ? "1" : "0") +
                                              "</zffk>"));
  }
  if (!p.assignments.empty()) {
    std::string body;
    for (const Assignment& a : p.assignments)
      body += "<zrrxxmx>" + XmlElement("zzlxDm", a.zzlx) + XmlElement("zzhm", a.zzhm) + XmlElement("nsrsbh", a.nsrsbh) + "</zrrxxmx>";
    // The sender stands once in the title, while the body repeats one zrrxxmx for each assignment.
    members.emplace_back("zrrxx.xml", Document("zrrxxResponse", "<zrrxx><zrrxxtitle>" + XmlElement("kjywrsbh", p.sender) +
                                               "</zrrxxtitle><zrrxxbody>" + body + "</zrrxxbody></zrrxx>"));
  }
  return members;
}

std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceCloser> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) throw std::runtime_error("no zip buffer");
  // An opened archive takes over one reference and zip_close gives it up. The second one, held by
  // buffer, keeps the written bytes alive so they can be read back after the close.
  zip_source_keep(buffer.get());
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(buffer.get());  // the reference zip_open did not take
    throw std::runtime_error("no zip archive");
  }
  for (const auto& [name, text] : members) {
    // The last argument 0 means libzip neither copies nor frees the text. The data is read when
    // zip_close writes the archive, so members must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, text.data(), text.size(), 0);
    if (!data || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add takes the source over only when it succeeds, so after a failure it is still
      // ours to free.
      if (data) zip_source_free(data);
      zip_discard(archive);
      throw std::runtime_error("a member cannot be added to the zip archive");
    }
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, and discarding it releases it without writing.
    zip_discard(archive);
    throw std::runtime_error("the zip archive cannot be written");
  }
  std::string bytes;
  if (zip_source_open(buffer.get()) != 0) throw std::runtime_error("the zip archive cannot be read");
  char chunk[8192];
  for (zip_int64_t n; (n = zip_source_read(buffer.get(), chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<size_t>(n));
  zip_source_close(buffer.get());
  zip_error_fini(&error);
  return bytes;
}

Attachment PackageFile(const PackageContent& p) {
  // The digest in the name is the one NextPackage records in feedback_packages, which ties a file
  // to its row.
  return {p.digest + "_" + p.WYSBH + ".zip", ZipOf(PackageMembers(p))};
}

// The count is that of the packages given and leaves the head file itself out. An empty list gives
// a count of 0 and no file elements.
Attachment HeadFile(const std::vector<Attachment>& packages) {
  std::string list;
  for (const Attachment& a : packages) list += "<file>" + XmlEscaped(a.name) + "</file>";
  return {"SB_HEAD.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<head><count>" +
                             std::to_string(packages.size()) + "</count>" + list + "</head>\n"};
}

// The names have to match the branches of Break: a kind added there alone would be turned away by
// the control route.
bool IsBrokenKind(const std::string& kind) {
  for (const char* k : {"not-zip", "not-xml", "escaping-path", "empty", "foreign-serial"})
    if (kind == k) return true;
  return false;
}

void Break(const std::string& kind, std::vector<Attachment>& packages) {
  // Handled before the test for an empty list, because this kind adds a package of its own and
  // needs none to be there.
  if (kind == "foreign-serial") {
    PackageContent foreign;
    foreign.WYSBH = "SB0604_000000000000000000_20000101000000000_0_01";
    foreign.digest = FreshDigest();
    foreign.result = 1;
    foreign.message = "申报成功";
    packages.insert(packages.begin(), PackageFile(foreign));
    return;
  }
  // The other kinds rewrite the first package, and front() needs one to exist.
  if (packages.empty()) return;
  Attachment& first = packages.front();
  // Here and below the bytes change and the name stays, so the head file still lists the package
  // as usual.
  if (kind == "not-zip") first.bytes = "this is no zip archive";
  // The archive itself can be opened; what cannot be parsed is the member, whose elements are left
  // unclosed.
  if (kind == "not-xml") first.bytes = ZipOf({{"sbfk.xml", "<taxML><sbfkbody><sbfk>broken"}});
  if (kind == "escaping-path")
    first.bytes = ZipOf({{"../escaped.xml", Document("fkxxResponse", "<fkxxbody><jywysbh>x</jywysbh></fkxxbody>")}});
  // An archive without members: the end record of its directory alone.
  if (kind == "empty") first.bytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
}

}  // namespace kq::bureau
