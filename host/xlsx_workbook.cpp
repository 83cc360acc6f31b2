/*
 * Opens an .xlsx package, lets its sheets be edited or removed, and writes it back. Open reads the
 * archive into memory, follows the relationships from the package root to the workbook, its styles
 * and its sheets, and hands out a book only when every sheet has loaded. Save passes untouched
 * parts on as their original bytes and serializes the others: changed sheets, and the three parsed
 * workbook parts after RemoveSheet. sheets_ and the workbook's sheet elements must keep the same
 * order, as both are addressed by one index.
 */
#include "host/xlsx_workbook.h"

#include <zip.h>

#include <deque>
#include <pugixml.hpp>
#include <sstream>

#include "kq/base/file_system.h"

namespace kq::host {

namespace {

Status Bad(const std::string& path, const std::string& what) {
  return Status::Error(1, "工作簿" + path + "不正确：" + what);
}

// The numeric number formats among the built-in ones: everything but
// General (0) and text (49).
bool BuiltInNumeric(int id) { return id != 0 && id != 49; }

// The folder part of a part name ("xl/workbook.xml" -> "xl/").
std::string FolderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// A relationship target resolved against the folder of its source part.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::string base = folder;
  std::string rest = target;
  // From "xl/worksheets/", "../media/a.png" drops the slash and then the last folder, giving
  // "xl/media/a.png". At the root a further "../" changes nothing.
  while (rest.rfind("../", 0) == 0) {
    rest.erase(0, 3);
    if (!base.empty()) base.pop_back();
    base = FolderOf(base);
  }
  return base + rest;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string RelsOf(const std::string& part) {
  const std::string folder = FolderOf(part);
  return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

}  // namespace

// parts holds the raw bytes of each part, and the documents are parsed from three of them.
// RemoveSheet edits only the documents, so once changed is set their bytes in parts are out of
// date and Save must not use them.
struct XlsxWorkbook::Impl {
  std::string path;
  std::vector<std::pair<std::string, std::string>> parts;  // name, bytes, in archive order
  pugi::xml_document contentTypes, workbook, workbookRels;
  std::string workbookPart;
  bool changed = false;  // the three parsed parts, once a sheet is removed

  std::string* Part(const std::string& name) {
    for (auto& [n, bytes] : parts)
      if (n == name) return &bytes;
    return nullptr;
  }
  void DropPart(const std::string& name) {
    for (auto it = parts.begin(); it != parts.end(); ++it)
      if (it->first == name) {
        // Erasing invalidates the iterator, hence the return at once. A name not found is no
        // error: a sheet may have no relationships part.
        parts.erase(it);
        return;
      }
  }
  Status Parse(const std::string& name, pugi::xml_document& doc) {
    const std::string* bytes = Part(name);
    if (!bytes) return Bad(path, "缺少" + name);
    const pugi::xml_parse_result r = doc.load_buffer(bytes->data(), bytes->size(), kXlsxParseFlags, pugi::encoding_utf8);
    if (!r) return Bad(path, name + " " + r.description());
    return Status::Ok();
  }
};

XlsxWorkbook::XlsxWorkbook() : impl_(std::make_unique<Impl>()) {}
XlsxWorkbook::~XlsxWorkbook() = default;

namespace {

Status ReadArchive(const std::string& path, const std::string& bytes,
                   std::vector<std::pair<std::string, std::string>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller, so bytes must outlive the archive.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
  if (!za) {
    // Opening takes the source over only when it succeeds.
    if (src) zip_source_free(src);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Bad(path, why);
  }
  zip_error_fini(&error);
  const zip_int64_t n = zip_get_num_entries(za, 0);
  Status status;
  for (zip_int64_t i = 0; i < n && status.ok(); ++i) {
    zip_stat_t st;
    // The size is checked before memory is taken for it: at most 64 MiB (67108864 bytes) for one
    // entry.
    if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (64u << 20)) {
      status = Bad(path, "无法读取压缩项");
      break;
    }
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    // An entry that cannot be opened counts as -1 bytes and fails the same test as a short read.
    const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
    if (f) zip_fclose(f);
    if (got != static_cast<zip_int64_t>(st.size)) status = Bad(path, std::string("无法读取") + st.name);
    else parts.emplace_back(st.name, std::move(data));
  }
  zip_discard(za);
  return status;
}

}  // namespace

// *out is set only at the end, so a failure leaves the caller's book as it was. The file's content
// is copied into parts, so Save may replace the same path.
Status XlsxWorkbook::Open(const std::string& path, std::unique_ptr<XlsxWorkbook>* out) {
  std::string bytes;
  KQ_RETURN_IF_ERROR(Files().ReadFile(path, &bytes));
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook());
  Impl& w = *book->impl_;
  w.path = path;
  KQ_RETURN_IF_ERROR(ReadArchive(path, bytes, w.parts));
  KQ_RETURN_IF_ERROR(w.Parse("[Content_Types].xml", w.contentTypes));
  pugi::xml_document rootRels;
  KQ_RETURN_IF_ERROR(w.Parse("_rels/.rels", rootRels));
  // Matched by the end of the type, since the transitional and strict forms of the format differ
  // in the part before it.
  for (pugi::xml_node r : rootRels.child("Relationships").children("Relationship"))
    if (std::string(r.attribute("Type").as_string()).ends_with("/officeDocument"))
      w.workbookPart = ResolveTarget("", r.attribute("Target").as_string());
  if (w.workbookPart.empty()) return Bad(path, "没有工作簿部件");
  KQ_RETURN_IF_ERROR(w.Parse(w.workbookPart, w.workbook));
  KQ_RETURN_IF_ERROR(w.Parse(RelsOf(w.workbookPart), w.workbookRels));
  const std::string folder = FolderOf(w.workbookPart);

  auto styles = std::make_shared<CellStyles>();
  std::string stylesPart;
  for (pugi::xml_node r : w.workbookRels.child("Relationships").children("Relationship"))
    if (std::string(r.attribute("Type").as_string()).ends_with("/styles"))
      stylesPart = ResolveTarget(folder, r.attribute("Target").as_string());
  // Without a styles part no format is numeric, and SetText stores numbers as text.
  if (!stylesPart.empty()) {
    pugi::xml_document doc;
    KQ_RETURN_IF_ERROR(w.Parse(stylesPart, doc));
    pugi::xml_node ss = doc.child("styleSheet");
    std::map<int, bool> custom;
    for (pugi::xml_node f : ss.child("numFmts").children("numFmt"))
      custom[f.attribute("numFmtId").as_int()] = std::string(f.attribute("formatCode").as_string()) != "@";
    for (pugi::xml_node xf : ss.child("cellXfs").children("xf")) {
      const int id = xf.attribute("numFmtId").as_int();
      const auto at = custom.find(id);
      // One entry per xf in document order, because a cell's "s" is that position. A custom
      // definition goes before the built-in rule: id 14 with none is numeric, 49 is not.
      styles->numeric.push_back(at != custom.end() ? at->second : BuiltInNumeric(id));
    }
  }

  for (pugi::xml_node s : w.workbook.child("workbook").child("sheets").children("sheet")) {
    const std::string id = s.attribute("r:id").as_string();
    pugi::xml_node rel =
        w.workbookRels.child("Relationships").find_child_by_attribute("Relationship", "Id", id.c_str());
    // A sheet without its relationship or part fails the whole book, so positions in sheets_ match
    // those in the workbook.
    if (!rel) return Bad(path, std::string("工作表") + s.attribute("name").as_string() + "没有部件");
    auto sheet = std::make_shared<XlsxSheet>(ResolveTarget(folder, rel.attribute("Target").as_string()), styles);
    const std::string* bytes = w.Part(sheet->Part());
    if (!bytes) return Bad(path, "缺少" + sheet->Part());
    const Status loaded = sheet->Load(*bytes);
    if (!loaded.ok()) return Bad(path, loaded.text());
    book->sheets_.push_back(std::move(sheet));
  }
  if (book->sheets_.empty()) return Bad(path, "没有工作表");
  *out = std::move(book);
  return Status::Ok();
}

// The sheet is shared, so a caller may still hold it after RemoveSheet; what is written to it then
// is not saved.
std::shared_ptr<XlsxSheet> XlsxWorkbook::Sheet(int32_t index) const {
  if (index < 0 || index >= SheetCount()) return nullptr;
  return sheets_[index];
}

std::string XlsxWorkbook::SheetName(int32_t index) const {
  pugi::xml_node s = impl_->workbook.child("workbook").child("sheets").child("sheet");
  for (int32_t i = 0; s && i < index; ++i) s = s.next_sibling("sheet");
  return s ? s.attribute("name").as_string() : "";
}

// Takes the sheet out of the workbook, its relationships, the content types and the parts
// together, as a reference left in one of them would point at nothing. An index out of range
// changes nothing and is no error.
Status XlsxWorkbook::RemoveSheet(int32_t index) {
  if (index < 0 || index >= SheetCount()) return Status::Ok();
  if (SheetCount() == 1) return Status::Error(1, "工作簿至少要保留一个工作表");
  Impl& w = *impl_;
  pugi::xml_node wb = w.workbook.child("workbook");
  pugi::xml_node s = wb.child("sheets").child("sheet");
  for (int32_t i = 0; i < index; ++i) s = s.next_sibling("sheet");
  const std::string id = s.attribute("r:id").as_string();
  wb.child("sheets").remove_child(s);
  pugi::xml_node rels = w.workbookRels.child("Relationships");
  rels.remove_child(rels.find_child_by_attribute("Relationship", "Id", id.c_str()));
  const std::string part = sheets_[index]->Part();
  pugi::xml_node types = w.contentTypes.child("Types");
  types.remove_child(types.find_child_by_attribute("Override", "PartName", ("/" + part).c_str()));
  w.DropPart(part);
  w.DropPart(RelsOf(part));
  sheets_.erase(sheets_.begin() + index);
  // Sheet positions moved: names scoped to a sheet and the active tab would
  // point at another one, and the first sheet is the one shown.
  if (pugi::xml_node names = wb.child("definedNames")) {
    for (pugi::xml_node n = names.first_child(); n;) {
      pugi::xml_node next = n.next_sibling();
      if (n.attribute("localSheetId")) names.remove_child(n);
      n = next;
    }
    if (!names.first_child()) wb.remove_child(names);
  }
  for (pugi::xml_node v : wb.child("bookViews").children("workbookView")) {
    v.remove_attribute("activeTab");
    v.remove_attribute("firstSheet");
  }
  // This also marks each remaining sheet changed, so Save writes them all again.
  for (size_t i = 0; i < sheets_.size(); ++i) sheets_[i]->SetTabSelected(i == 0);
  w.changed = true;
  // The document properties list the sheet titles; a short list without
  // them is valid and names no sheet that is gone.
  if (w.Part("docProps/app.xml"))
    *w.Part("docProps/app.xml") =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
        "<Application>kqhost</Application></Properties>";
  return Status::Ok();
}

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A parsed part written again, with its own declaration or one.
std::string Serialized(const pugi::xml_document& doc) {
  // The flag only stops pugixml from adding a declaration; one that was parsed is still printed,
  // which the test below looks for.
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string text = out.str();
  return text.rfind("<?xml", 0) == 0 ? text : kDeclaration + text;
}

// A part as it goes into the archive: its name and its bytes.
using PackagePart = std::pair<std::string_view, std::string_view>;

// Deflate at its fastest level: the parts are XML, and a sheet of many rows
// compresses nearly as well in a fraction of the time the default takes.
constexpr zip_uint32_t kDeflateLevel = 1;

// libzip reads the parts when zip_close writes the archive, so the views in parts must stay valid
// until then. *out is filled only after the archive is complete.
Status ArchiveBytes(const std::vector<PackagePart>& parts, std::string* out) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &error) : nullptr;
  if (!za) {
    if (src) zip_source_free(src);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Status::Error(1, "无法生成工作簿：" + why);
  }
  zip_error_fini(&error);
  // A second hold on the source: zip_close gives up the archive's own, and the finished bytes are
  // read from it afterwards.
  zip_source_keep(src);
  // A refusal of libzip's leaves nothing: the archive and its buffer go.
  auto failed = [&]() {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    zip_source_free(src);
    return Status::Error(1, "无法生成工作簿：" + why);
  };
  for (const auto& [name, bytes] : parts) {
    zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = s ? zip_file_add(za, std::string(name).c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // An added source belongs to the archive; one that was refused is still ours.
      if (s) zip_source_free(s);
      return failed();
    }
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
      return failed();
  }
  // Compression happens here. After a failure the archive is still open, so failed() discards it.
  if (zip_close(za) != 0) return failed();
  zip_stat_t st;
  Status status;
  if (zip_source_stat(src, &st) != 0 || zip_source_open(src) != 0) {
    status = Status::Error(1, "无法生成工作簿");
  } else {
    out->assign(st.size, '\0');
    if (zip_source_read(src, out->data(), st.size) != static_cast<zip_int64_t>(st.size))
      status = Status::Error(1, "无法生成工作簿");
    zip_source_close(src);
  }
  zip_source_free(src);
  return status;
}

}  // namespace

// Changes nothing in the book, which can be edited and saved again. Parts keep their archive
// order, and the file is replaced only after the whole archive was built.
Status XlsxWorkbook::Save(const std::string& path) const {
  const Impl& w = *impl_;
  // A deque, because a vector would move its strings as it grows and leave the views into short
  // ones dangling.
  std::deque<std::string> made;  // the parts written again; their places stay put
  std::vector<PackagePart> parts;
  parts.reserve(w.parts.size());
  for (const auto& [name, bytes] : w.parts) {
    std::string_view data = bytes;
    if (w.changed && name == "[Content_Types].xml") data = made.emplace_back(Serialized(w.contentTypes));
    else if (w.changed && name == w.workbookPart) data = made.emplace_back(Serialized(w.workbook));
    else if (w.changed && name == RelsOf(w.workbookPart)) data = made.emplace_back(Serialized(w.workbookRels));
    else
      for (const auto& sheet : sheets_)
        if (sheet->Changed() && sheet->Part() == name) data = made.emplace_back(sheet->Xml());
    parts.emplace_back(name, data);
  }
  std::string archive;
  KQ_RETURN_IF_ERROR(ArchiveBytes(parts, &archive));
  return Files().WriteFileAtomic(path, archive);
}

}  // namespace kq::host
