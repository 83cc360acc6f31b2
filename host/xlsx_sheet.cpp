/*
 * Keeps a worksheet's parsed template and the cells written to it apart, and merges the two when
 * the XML is asked for. Load must come first: it builds the document and the handles into it that
 * later calls use. SetText looks up the style the template gives a cell and files the text in rows
 * sorted by column, without touching the document. Xml walks template and written rows side by
 * side, both in ascending order, which is what makes the merge right. It changes nothing, so more
 * cells can be written afterwards.
 */
#include "host/xlsx_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace kq::host {

namespace {

// Indexes from 0 must stay below these; the last cell is then XFD1048576.
constexpr int32_t kMaxColumns = 16384;
constexpr int32_t kMaxRows = 1048576;
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A decimal number as OOXML stores one: optional sign, digits, optional
// fraction.
bool IsNumberText(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // More than 15 digits before the point may not survive in a double, so a longer run stays text.
  // The fraction's length is not limited.
  if (i == digits || i - digits > 15) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  const size_t frac = ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // At least one digit must follow the point: "12.5" passes, "12." and ".5" do not.
  return i == s.size() && i > frac;
}

bool Named(pugi::xml_node n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// A row's or a cell's place: its "r" attribute, else the one after the
// previous sibling's.
int32_t RowOf(pugi::xml_node row, int32_t previous) {
  const pugi::xml_attribute r = row.attribute("r");
  return r ? r.as_int() - 1 : previous + 1;
}
int32_t ColumnOf(pugi::xml_node cell, int32_t previous) {
  const pugi::xml_attribute r = cell.attribute("r");
  if (!r) return previous + 1;
  int32_t col = 0;
  // Letters are digits from 1 to 26 in base 26: "AB12" gives 1, then 1 * 26 + 2 = 28, so column
  // 27. The row number ends the loop.
  for (const char* p = r.value(); *p >= 'A' && *p <= 'Z'; ++p) col = col * 26 + (*p - 'A' + 1);
  return col - 1;
}

void AppendReference(std::string& out, int32_t column, int32_t row) {
  char letters[4];
  int n = 0;
  // The reverse, last letter first: column 27 starts as 28 and gives B, then (28 - 1) / 26 = 1
  // gives A; added backwards they read "AB".
  for (int32_t c = column + 1; c > 0 && n < 4; c = (c - 1) / 26) letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) out += letters[--n];
  out += std::to_string(row + 1);
}

void AppendAttributeValue(std::string& out, std::string_view value) {
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      // An XML reader turns these three into spaces inside an attribute unless they are character
      // references.
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

// "_x" with four hex digits and "_": how a cell text spells a character
// XML cannot hold, so a text holding such a run itself escapes its "_".
bool LooksEscaped(std::string_view s, size_t i) {
  if (i + 6 >= s.size() || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  for (size_t k = i + 2; k < i + 6; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
  return true;
}

// Carriage returns go out as "_x000D_", since an XML reader would turn a bare one into a line
// feed. A text "_x0041_" becomes "_x005F_x0041_", so it is read back as typed and not as "A".
// Bytes from 0x80 up pass unchanged, so the text must already be UTF-8.
void AppendCellText(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '_' && LooksEscaped(text, i)) out += "_x005F_";
    else if (c < 0x20 && c != '\t' && c != '\n') {
      out += "_x00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Readers may drop space at the ends of a text not marked to preserve it; WriteCell asks here
// whether the mark is needed.
bool EdgeSpace(const std::string& text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  return !text.empty() && (space(text.front()) || space(text.back()));
}

// "<name" and the node's attributes but those skipped; the caller closes it.
void OpenTag(pugi::xml_node n, std::string& out, std::initializer_list<const char*> skipped = {}) {
  out += '<';
  out += n.name();
  for (pugi::xml_attribute a : n.attributes()) {
    if (std::any_of(skipped.begin(), skipped.end(), [&](const char* s) { return std::strcmp(a.name(), s) == 0; }))
      continue;
    out += ' ';
    out += a.name();
    out += "=\"";
    AppendAttributeValue(out, a.value());
    out += '"';
  }
}

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// A node of the template written as it came.
void Copy(pugi::xml_node n, std::string& out) {
  StringWriter writer(out);
  n.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

}  // namespace

std::string CellReference(int32_t column, int32_t row) {
  std::string ref;
  AppendReference(ref, column, row);
  return ref;
}

XlsxSheet::XlsxSheet(std::string part, std::shared_ptr<const CellStyles> styles)
    : part_(std::move(part)), styles_(std::move(styles)) {}
XlsxSheet::~XlsxSheet() = default;

// The parser copies the bytes, so the caller may let them go. sheetData_ and rows_ are handles
// into doc_ and hold only as long as it does.
Status XlsxSheet::Load(const std::string& bytes) {
  const pugi::xml_parse_result r = doc_.load_buffer(bytes.data(), bytes.size(), kXlsxParseFlags, pugi::encoding_utf8);
  if (!r) return Status::Error(1, part_ + " " + r.description());
  pugi::xml_node ws = doc_.child("worksheet");
  if (!ws) return Status::Error(1, part_ + "不是工作表");
  sheetData_ = ws.child("sheetData");
  if (!sheetData_) {
    // A sheet without cells still has its (empty) sheetData, after the
    // elements that come before it.
    pugi::xml_node after = ws.child("cols") ? ws.child("cols") : ws.child("sheetFormatPr");
    if (!after) after = ws.child("sheetViews");
    if (!after) after = ws.child("dimension");
    sheetData_ = after ? ws.insert_child_after("sheetData", after) : ws.prepend_child("sheetData");
  }
  // Starting at -1 puts a first row without "r" at 0; after a row with r="5" (4 here) such a row
  // is 5.
  int32_t row = -1;
  for (pugi::xml_node r : sheetData_.children("row")) {
    row = RowOf(r, row);
    rows_[row] = r;
    int32_t column = -1;
    for (pugi::xml_node c : r.children("c")) {
      column = ColumnOf(c, column);
      firstRow_ = std::min(firstRow_, row);
      lastRow_ = std::max(lastRow_, row);
      firstColumn_ = std::min(firstColumn_, column);
      lastColumn_ = std::max(lastColumn_, column);
    }
  }
  // One col element covers a run counted from 1: min="2" max="4" fills columns 1, 2 and 3. The cap
  // keeps a large max from growing the map past the sheet.
  for (pugi::xml_node c : ws.child("cols").children("col"))
    if (c.attribute("style"))
      for (int i = c.attribute("min").as_int(); i <= c.attribute("max").as_int() && i <= kMaxColumns; ++i)
        columnStyle_[i - 1] = c.attribute("style").as_int();
  return Status::Ok();
}

// The cell's own format wins, then the row's if customFormat is set, then the column's. A row
// format of 0 still hides the column's, because xf is then no longer negative. From a row or
// column, 0 comes back as -1: it is the default and needs no attribute.
int32_t XlsxSheet::StyleFor(int32_t column, int32_t row) const {
  int xf = -1;
  if (const auto at = rows_.find(row); at != rows_.end()) {
    int32_t col = -1;
    for (pugi::xml_node c : at->second.children("c")) {
      col = ColumnOf(c, col);
      if (col > column) break;
      if (col == column && c.attribute("s")) return c.attribute("s").as_int();
    }
    if (at->second.attribute("customFormat").as_bool()) xf = at->second.attribute("s").as_int();
  }
  if (xf < 0)
    if (const auto at = columnStyle_.find(column); at != columnStyle_.end()) xf = at->second;
  return xf > 0 ? xf : -1;
}

// An address out of range changes nothing. Writing a cell again replaces its earlier text.
bool XlsxSheet::SetText(int32_t column, int32_t row, const std::string& text) {
  if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows) return false;
  Written cell{column, StyleFor(column, row), Kind::Blank, {}};
  if (!text.empty()) {
    // A cell without a style is judged by format 0, the default one.
    cell.kind = styles_->IsNumeric(std::max(cell.style, 0)) && IsNumberText(text) ? Kind::Number : Kind::Text;
    cell.text = text;
  }
  // Exports write in row order, left to right: the common case appends.
  WrittenRow& cells = written_.empty() || written_.rbegin()->first < row
                          ? written_.emplace_hint(written_.end(), row, WrittenRow{})->second
                          : written_[row];
  // Each row stays sorted with one entry per column, as WriteRow needs.
  if (cells.empty() || cells.back().column < column) {
    cells.push_back(std::move(cell));
  } else {
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Written& w, int32_t c) { return w.column < c; });
    if (at != cells.end() && at->column == column) *at = std::move(cell);
    else cells.insert(at, std::move(cell));
  }
  firstRow_ = std::min(firstRow_, row);
  lastRow_ = std::max(lastRow_, row);
  firstColumn_ = std::min(firstColumn_, column);
  lastColumn_ = std::max(lastColumn_, column);
  changed_ = true;
  return true;
}

void XlsxSheet::SetTabSelected(bool selected) {
  for (pugi::xml_node v : doc_.child("worksheet").child("sheetViews").children("sheetView")) {
    // Removed first, as appending would add a second attribute of the same name.
    v.remove_attribute("tabSelected");
    if (selected) v.append_attribute("tabSelected") = 1;
  }
  changed_ = true;
}

std::string XlsxSheet::Dimension() const {
  if (lastRow_ < 0) return "";
  std::string ref;
  AppendReference(ref, firstColumn_, firstRow_);
  if (lastRow_ != firstRow_ || lastColumn_ != firstColumn_) {
    ref += ':';
    AppendReference(ref, lastColumn_, lastRow_);
  }
  return ref;
}

void XlsxSheet::WriteCell(pugi::xml_node templateCell, int32_t row, const Written& cell, std::string& out) const {
  out += "<c r=\"";
  AppendReference(out, cell.column, row);
  out += '"';
  // The template cell's other attributes stay; its value, formula and type
  // give way to the text.
  if (templateCell) {
    for (pugi::xml_attribute a : templateCell.attributes()) {
      const std::string_view name = a.name();
      // The place and style are written from cell, and the old type must go: t="s" would make the
      // new value an index into the shared strings.
      if (name == "r" || name == "s" || name == "t") continue;
      out += ' ';
      out += name;
      out += "=\"";
      AppendAttributeValue(out, a.value());
      out += '"';
    }
  }
  if (cell.style >= 0) {
    out += " s=\"";
    out += std::to_string(cell.style);
    out += '"';
  }
  switch (cell.kind) {
    case Kind::Blank:
      out += "/>";
      break;
    case Kind::Number:
      out += "><v>";
      // Needs no escaping: IsNumberText let through only digits, a sign and a point.
      out += cell.text;
      out += "</v></c>";
      break;
    case Kind::Text:
      // The text stands in the cell itself, so the shared strings part need not change.
      out += EdgeSpace(cell.text) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
      AppendCellText(out, cell.text);
      out += "</t></is></c>";
      break;
  }
}

// A merge by column: with template cells at 0 and 2 and written ones at 1 and 2, cell 0 is copied,
// 1 is added and 2 is replaced, keeping the template cell's other attributes.
void XlsxSheet::WriteRow(pugi::xml_node templateRow, int32_t row, const WrittenRow& cells, std::string& out) const {
  auto w = cells.begin();
  if (!templateRow) {
    out += "<row r=\"";
    out += std::to_string(row + 1);
    out += "\">";
  } else {
    // The row's span of columns is a hint that written cells may outrun.
    OpenTag(templateRow, out, {"spans"});
    out += '>';
    int32_t column = -1;
    for (pugi::xml_node n : templateRow.children()) {
      if (!Named(n, "c")) {
        // What follows the cells (extLst) stays after them.
        if (n.type() == pugi::node_element)
          for (; w != cells.end(); ++w) WriteCell({}, row, *w, out);
        Copy(n, out);
        continue;
      }
      column = ColumnOf(n, column);
      for (; w != cells.end() && w->column < column; ++w) WriteCell({}, row, *w, out);
      if (w != cells.end() && w->column == column) WriteCell(n, row, *w++, out);
      else Copy(n, out);
    }
  }
  for (; w != cells.end(); ++w) WriteCell({}, row, *w, out);
  out += "</row>";
}

// The same merge by row; a template row nothing was written to is copied whole, its spans
// included.
void XlsxSheet::WriteSheetData(pugi::xml_node sheetData, std::string& out) const {
  OpenTag(sheetData, out);
  out += '>';
  auto w = written_.begin();
  int32_t row = -1;
  for (pugi::xml_node n : sheetData.children()) {
    if (!Named(n, "row")) {
      Copy(n, out);
      continue;
    }
    row = RowOf(n, row);
    for (; w != written_.end() && w->first < row; ++w) WriteRow({}, w->first, w->second, out);
    if (w != written_.end() && w->first == row) {
      WriteRow(n, row, w->second, out);
      ++w;
    } else {
      Copy(n, out);
    }
  }
  for (; w != written_.end(); ++w) WriteRow({}, w->first, w->second, out);
  out += "</sheetData>";
}

std::string XlsxSheet::Xml() const {
  std::string out;
  size_t cells = 0;
  for (const auto& [row, written] : written_) cells += written.size();
  // A guess of 64 bytes per written cell to spare regrowth: 1000 cells reserve 68096.
  out.reserve(4096 + cells * 64);
  out += kDeclaration;
  for (pugi::xml_node top : doc_.children()) {
    if (top.type() == pugi::node_declaration) continue;
    if (!Named(top, "worksheet")) {
      Copy(top, out);
      continue;
    }
    OpenTag(top, out);
    out += '>';
    const std::string dimension = Dimension();
    for (pugi::xml_node n : top.children()) {
      if (n == sheetData_) {
        WriteSheetData(n, out);
      } else if (Named(n, "dimension") && !dimension.empty()) {
        // Recomputed, since written cells may lie outside the template's range.
        out += "<dimension ref=\"" + dimension + "\"/>";
      } else {
        Copy(n, out);
      }
    }
    out += "</";
    out += top.name();
    out += '>';
  }
  return out;
}

}  // namespace kq::host
