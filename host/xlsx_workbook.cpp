#include "host/xlsx_workbook.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "kq/base/file_system.h"

namespace kq::host {

namespace {

constexpr int32_t kMaxColumns = 16384;
constexpr int32_t kMaxRows = 1048576;
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

Status Bad(const std::string& path, const std::string& what) {
  return Status::Error(1, "工作簿" + path + "不正确：" + what);
}

// The numeric number formats among the built-in ones: everything but
// General (0) and text (49).
bool BuiltInNumeric(int id) { return id != 0 && id != 49; }

// A decimal number as OOXML stores one: optional sign, digits, optional
// fraction.
bool IsNumberText(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == digits || i - digits > 15) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  const size_t frac = ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i == s.size() && i > frac;
}

int ColumnOf(const char* ref) {
  int col = 0;
  for (; *ref >= 'A' && *ref <= 'Z'; ++ref) col = col * 26 + (*ref - 'A' + 1);
  return col - 1;
}

std::string XmlText(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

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
  while (rest.rfind("../", 0) == 0) {
    rest.erase(0, 3);
    if (!base.empty()) base.pop_back();
    base = FolderOf(base);
  }
  return base + rest;
}

std::string RelsOf(const std::string& part) {
  const std::string folder = FolderOf(part);
  return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

}  // namespace

std::string CellReference(int32_t column, int32_t row) {
  std::string letters;
  for (int32_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

// The styles a cell write needs: per cell format (xf) whether its number
// format is numeric.
struct CellStyles {
  std::vector<bool> numeric;
  bool IsNumeric(int xf) const { return xf >= 0 && xf < static_cast<int>(numeric.size()) && numeric[xf]; }
};

struct XlsxSheet::Impl {
  std::string part;
  pugi::xml_document doc;
  pugi::xml_node sheetData;
  std::shared_ptr<const CellStyles> styles;
  std::map<int32_t, pugi::xml_node> rows;  // by row from 0
  std::map<int32_t, int> columnStyle;      // column from 0 -> xf
  bool removed = false;

  void Index() {
    pugi::xml_node ws = doc.child("worksheet");
    sheetData = ws.child("sheetData");
    if (!sheetData) {
      // A sheet without cells still has its (empty) sheetData, after the
      // elements that come before it.
      pugi::xml_node after = ws.child("cols") ? ws.child("cols") : ws.child("sheetFormatPr");
      if (!after) after = ws.child("sheetViews");
      if (!after) after = ws.child("dimension");
      sheetData = after ? ws.insert_child_after("sheetData", after) : ws.prepend_child("sheetData");
    }
    for (pugi::xml_node r : sheetData.children("row")) rows[r.attribute("r").as_int() - 1] = r;
    for (pugi::xml_node c : ws.child("cols").children("col"))
      if (c.attribute("style"))
        for (int i = c.attribute("min").as_int(); i <= c.attribute("max").as_int() && i <= kMaxColumns; ++i)
          columnStyle[i - 1] = c.attribute("style").as_int();
  }

  pugi::xml_node Row(int32_t row) {
    const auto at = rows.lower_bound(row);
    if (at != rows.end() && at->first == row) return at->second;
    pugi::xml_node node = at == rows.end() ? sheetData.append_child("row")
                                           : sheetData.insert_child_before("row", at->second);
    node.append_attribute("r") = row + 1;
    rows.emplace_hint(at, row, node);
    return node;
  }

  pugi::xml_node Cell(pugi::xml_node rowNode, int32_t column, int32_t row) {
    for (pugi::xml_node c : rowNode.children("c")) {
      const int col = ColumnOf(c.attribute("r").as_string());
      if (col == column) return c;
      if (col > column) {
        pugi::xml_node n = rowNode.insert_child_before("c", c);
        n.append_attribute("r") = CellReference(column, row).c_str();
        return n;
      }
    }
    pugi::xml_node n = rowNode.append_child("c");
    n.append_attribute("r") = CellReference(column, row).c_str();
    return n;
  }
};

XlsxSheet::XlsxSheet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XlsxSheet::~XlsxSheet() = default;

bool XlsxSheet::SetText(int32_t column, int32_t row, const std::string& text) {
  if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows) return false;
  Impl& s = *impl_;
  pugi::xml_node rowNode = s.Row(row);
  pugi::xml_node cell = s.Cell(rowNode, column, row);
  if (!cell.attribute("s")) {
    int xf = -1;
    if (rowNode.attribute("customFormat").as_bool()) xf = rowNode.attribute("s").as_int();
    else if (const auto at = s.columnStyle.find(column); at != s.columnStyle.end()) xf = at->second;
    if (xf > 0) cell.append_attribute("s") = xf;
  }
  while (pugi::xml_node child = cell.first_child()) cell.remove_child(child);
  cell.remove_attribute("t");
  if (text.empty()) return true;
  if (s.styles->IsNumeric(cell.attribute("s").as_int()) && IsNumberText(text)) {
    cell.append_child("v").text() = text.c_str();
  } else {
    cell.append_attribute("t") = "inlineStr";
    pugi::xml_node t = cell.append_child("is").append_child("t");
    t.append_attribute("xml:space") = "preserve";
    t.text() = text.c_str();
  }
  return true;
}

struct XlsxWorkbook::Impl {
  std::string path;
  std::vector<std::pair<std::string, std::string>> parts;  // name, bytes, in archive order
  pugi::xml_document contentTypes, workbook, workbookRels;
  std::string workbookPart;

  std::string* Part(const std::string& name) {
    for (auto& [n, bytes] : parts)
      if (n == name) return &bytes;
    return nullptr;
  }
  void DropPart(const std::string& name) {
    for (auto it = parts.begin(); it != parts.end(); ++it)
      if (it->first == name) {
        parts.erase(it);
        return;
      }
  }
  Status Parse(const std::string& name, pugi::xml_document& doc) {
    const std::string* bytes = Part(name);
    if (!bytes) return Bad(path, "缺少" + name);
    const pugi::xml_parse_result r = doc.load_buffer(bytes->data(), bytes->size(), kParseFlags, pugi::encoding_utf8);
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
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
  if (!za) {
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
    if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (64u << 20)) {
      status = Bad(path, "无法读取压缩项");
      break;
    }
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
    if (f) zip_fclose(f);
    if (got != static_cast<zip_int64_t>(st.size)) status = Bad(path, std::string("无法读取") + st.name);
    else parts.emplace_back(st.name, std::move(data));
  }
  zip_discard(za);
  return status;
}

}  // namespace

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
      styles->numeric.push_back(at != custom.end() ? at->second : BuiltInNumeric(id));
    }
  }

  for (pugi::xml_node s : w.workbook.child("workbook").child("sheets").children("sheet")) {
    const std::string id = s.attribute("r:id").as_string();
    pugi::xml_node rel =
        w.workbookRels.child("Relationships").find_child_by_attribute("Relationship", "Id", id.c_str());
    if (!rel) return Bad(path, std::string("工作表") + s.attribute("name").as_string() + "没有部件");
    auto impl = std::make_unique<XlsxSheet::Impl>();
    impl->part = ResolveTarget(folder, rel.attribute("Target").as_string());
    impl->styles = styles;
    KQ_RETURN_IF_ERROR(w.Parse(impl->part, impl->doc));
    if (!impl->doc.child("worksheet")) return Bad(path, impl->part + "不是工作表");
    impl->Index();
    book->sheets_.push_back(std::make_shared<XlsxSheet>(std::move(impl)));
  }
  if (book->sheets_.empty()) return Bad(path, "没有工作表");
  *out = std::move(book);
  return Status::Ok();
}

std::shared_ptr<XlsxSheet> XlsxWorkbook::Sheet(int32_t index) const {
  if (index < 0 || index >= SheetCount()) return nullptr;
  return sheets_[index];
}

std::string XlsxWorkbook::SheetName(int32_t index) const {
  pugi::xml_node s = impl_->workbook.child("workbook").child("sheets").child("sheet");
  for (int32_t i = 0; s && i < index; ++i) s = s.next_sibling("sheet");
  return s ? s.attribute("name").as_string() : "";
}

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
  const std::string part = sheets_[index]->impl().part;
  pugi::xml_node types = w.contentTypes.child("Types");
  types.remove_child(types.find_child_by_attribute("Override", "PartName", ("/" + part).c_str()));
  w.DropPart(part);
  w.DropPart(RelsOf(part));
  sheets_[index]->impl().removed = true;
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
  for (size_t i = 0; i < sheets_.size(); ++i)
    for (pugi::xml_node v : sheets_[i]->impl().doc.child("worksheet").child("sheetViews").children("sheetView")) {
      v.remove_attribute("tabSelected");
      if (i == 0) v.append_attribute("tabSelected") = 1;
    }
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

// Each part's bytes as they go into the archive: the parsed ones written
// again, the others as read.
std::string Serialized(const pugi::xml_document& doc) {
  std::string text = XmlText(doc);
  return text.rfind("<?xml", 0) == 0 ? text : kDeclaration + text;
}

Status ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& parts, std::string* out) {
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
  zip_source_keep(src);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!s || zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
      if (s) zip_source_free(s);
      const std::string why = zip_strerror(za);
      zip_discard(za);
      zip_source_free(src);
      return Status::Error(1, "无法生成工作簿：" + why);
    }
  }
  if (zip_close(za) != 0) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    zip_source_free(src);
    return Status::Error(1, "无法生成工作簿：" + why);
  }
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

Status XlsxWorkbook::Save(const std::string& path) const {
  const Impl& w = *impl_;
  std::vector<std::pair<std::string, std::string>> parts = w.parts;
  for (auto& [name, bytes] : parts) {
    if (name == "[Content_Types].xml") bytes = Serialized(w.contentTypes);
    else if (name == w.workbookPart) bytes = Serialized(w.workbook);
    else if (name == RelsOf(w.workbookPart)) bytes = Serialized(w.workbookRels);
    else
      for (const auto& sheet : sheets_)
        if (sheet->impl().part == name) bytes = Serialized(sheet->impl().doc);
  }
  std::string archive;
  KQ_RETURN_IF_ERROR(ArchiveBytes(parts, &archive));
  return Files().WriteFileAtomic(path, archive);
}

}  // namespace kq::host
