// An independent reader of saved workbooks for the tests: the archive through
// libzip, the parts through libxml2 (the host writes them with pugixml), so
// a test sees what Excel or LibreOffice would read: sheet names, cell values
// with their kind, and each cell's number format.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kq::test {

// Reads a whole workbook in the constructor and answers from memory afterwards, so the file may
// change or go once it is built. The archive's entries are unpacked into parts_, then Load parses
// the workbook, its relationships, the shared strings and the styles before the sheets, whose
// string cells are resolved while they are read. Names, cells, merges and dimensions are parallel
// lists under one sheet index. Check ok() first: it stays false when the archive can't be opened
// or a needed part is missing or can't be parsed.
class XlsxReader {
 public:
  struct Cell {
    std::string text;        // the shared, inline or stored value; empty when blank
    bool number = false;     // stored as a number
    int style = 0;           // the cell format index
    // Tells a blank cell that the sheet does contain, perhaps only for its style, from one that is
    // not there at all; both have an empty text.
    bool present = false;
  };

  explicit XlsxReader(const std::string& path) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za) return;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      if (zip_stat_index(za, i, 0, &st) != 0) continue;
      std::string data(st.size, '\0');
      zip_file_t* f = zip_fopen_index(za, i, 0);
      if (!f) continue;
      // A part that can't be read in full is left out rather than kept in pieces, so it counts as
      // missing from then on.
      if (zip_fread(f, data.data(), st.size) == static_cast<zip_int64_t>(st.size)) parts_[st.name] = data;
      zip_fclose(f);
    }
    zip_close(za);
    ok_ = Load();
  }

  bool ok() const { return ok_; }
  bool HasPart(const std::string& name) const { return parts_.count(name) > 0; }
  // A part's bytes as stored ("" when missing), and every part's name.
  std::string PartBytes(const std::string& name) const {
    const auto at = parts_.find(name);
    return at == parts_.end() ? "" : at->second;
  }
  std::vector<std::string> PartNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : parts_) names.push_back(name);
    return names;
  }
  // The used range a sheet states ("A1:H10").
  std::string Dimension(size_t sheet) const { return sheet < dimensions_.size() ? dimensions_[sheet] : ""; }
  const std::vector<std::string>& SheetNames() const { return names_; }
  // The cell at (column, row) from 0 of the sheet at index.
  Cell At(size_t sheet, int column, int row) const {
    if (sheet >= sheets_.size()) return {};
    // The key is row first, the reverse of the parameters, to match what Position returns.
    const auto at = sheets_[sheet].find({row, column});
    return at == sheets_[sheet].end() ? Cell{} : at->second;
  }
  std::string Text(size_t sheet, int column, int row) const { return At(sheet, column, row).text; }
  // The number format code of a cell ("General" for the built-in 0).
  std::string NumberFormat(size_t sheet, int column, int row) const {
    // Follows the cell's style to an entry of cellXfs, that entry to its format id, and the id to
    // the format code. An id that the workbook does not define itself, such as 49, gives "builtin
    // 49".
    const int xf = At(sheet, column, row).style;
    if (xf < 0 || xf >= static_cast<int>(xfFormats_.size())) return "General";
    const int id = xfFormats_[xf];
    const auto at = formats_.find(id);
    return at != formats_.end() ? at->second : (id == 0 ? "General" : "builtin " + std::to_string(id));
  }
  // Merged ranges of a sheet ("A1:I1", ...).
  std::vector<std::string> Merges(size_t sheet) const { return sheet < merges_.size() ? merges_[sheet] : std::vector<std::string>{}; }

 private:
  using Doc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;
  Doc Parse(const std::string& name) const {
    const auto at = parts_.find(name);
    // A missing part gives a null document, as malformed XML does, so callers need only one test.
    if (at == parts_.end()) return Doc(nullptr, xmlFreeDoc);
    return Doc(xmlReadMemory(at->second.data(), static_cast<int>(at->second.size()), name.c_str(), nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE),
               xmlFreeDoc);
  }
  // libxml2 keeps the namespace prefix apart from the name, so elements and attributes are matched
  // by local name alone.
  static std::string Name(xmlNodePtr n) { return reinterpret_cast<const char*>(n->name); }
  static std::string Attr(xmlNodePtr n, const char* name) {
    // Matching the local name is what lets Attr(s, "id") find a sheet's r:id. The cast works
    // because attributes and nodes share their leading fields, the name among them.
    for (xmlAttrPtr a = n ? n->properties : nullptr; a; a = a->next)
      if (Name(reinterpret_cast<xmlNodePtr>(a)) == name) {
        // The string is allocated by libxml2, so it is copied and then released with xmlFree.
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
      }
    return "";
  }
  static std::string Content(xmlNodePtr n) {
    // Joins the text of all descendants, so a string split into several formatted runs comes out
    // as one.
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
  }
  static std::vector<xmlNodePtr> Children(xmlNodePtr n, const std::string& name) {
    std::vector<xmlNodePtr> out;
    // Takes direct children only. A null parent gives an empty list, so lookups can be chained
    // through optional elements such as mergeCells without a check at each step.
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE && Name(c) == name) out.push_back(c);
    return out;
  }
  static xmlNodePtr Child(xmlNodePtr n, const std::string& name) {
    auto all = Children(n, name);
    return all.empty() ? nullptr : all[0];
  }
  // A string item's text as Excel reads it: "_xHHHH_" is that character
  // (one byte below 0x80, which is all a writer needs it for).
  static std::string Unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      // Needs the full seven characters, with four hex digits between "_x" and "_"; otherwise the
      // underscore is taken as it stands.
      if (s.compare(i, 2, "_x") == 0 && i + 6 < s.size() && s[i + 6] == '_' &&
          s.find_first_not_of("0123456789ABCDEFabcdef", i + 2) >= i + 6) {
        const unsigned long code = std::stoul(s.substr(i + 2, 4), nullptr, 16);
        if (code < 0x80) {
          out += static_cast<char>(code);
          // With the loop's own step this passes all seven characters, so a decoded underscore
          // can't begin another escape: "_x005F_x0041_" becomes the text "_x0041_", not "A".
          i += 6;
          continue;
        }
      }
      out += s[i];
    }
    return out;
  }
  static std::pair<int, int> Position(const std::string& ref) {
    // Letters are digits in base 26 with A as 1: "AB12" gives 1 x 26 + 2 = 28, so the result is
    // row 11, column 27, both from 0. The reference must contain a row number, or stoi throws.
    int col = 0;
    size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + (ref[i] - 'A' + 1);
    return {std::stoi(ref.substr(i)) - 1, col - 1};
  }

  bool Load() {
    Doc book = Parse("xl/workbook.xml");
    Doc rels = Parse("xl/_rels/workbook.xml.rels");
    if (!book || !rels) return false;
    std::map<std::string, std::string> targets;
    for (xmlNodePtr r : Children(xmlDocGetRootElement(rels.get()), "Relationship"))
      targets[Attr(r, "Id")] = Attr(r, "Target");
    // Shared strings and styles are optional, and a workbook without them still loads. The order
    // of the si elements must be kept, as cells refer to them by position.
    if (Doc ss = Parse("xl/sharedStrings.xml"))
      for (xmlNodePtr si : Children(xmlDocGetRootElement(ss.get()), "si")) shared_.push_back(Unescaped(Content(si)));
    if (Doc st = Parse("xl/styles.xml")) {
      xmlNodePtr root = xmlDocGetRootElement(st.get());
      for (xmlNodePtr f : Children(Child(root, "numFmts"), "numFmt"))
        formats_[std::stoi(Attr(f, "numFmtId"))] = Attr(f, "formatCode");
      for (xmlNodePtr xf : Children(Child(root, "cellXfs"), "xf")) xfFormats_.push_back(std::stoi(Attr(xf, "numFmtId")));
    }
    for (xmlNodePtr s : Children(Child(xmlDocGetRootElement(book.get()), "sheets"), "sheet")) {
      names_.push_back(Attr(s, "name"));
      // Targets are taken as relative to xl/, so "worksheets/sheet1.xml" is looked up as
      // "xl/worksheets/sheet1.xml".
      Doc sheet = Parse("xl/" + targets[Attr(s, "id")]);
      if (!sheet) return false;
      std::map<std::pair<int, int>, Cell> cells;
      xmlNodePtr ws = xmlDocGetRootElement(sheet.get());
      for (xmlNodePtr row : Children(Child(ws, "sheetData"), "row"))
        for (xmlNodePtr c : Children(row, "c")) {
          Cell cell;
          cell.present = true;
          const std::string s = Attr(c, "s");
          // A cell without a style attribute uses format 0.
          cell.style = s.empty() ? 0 : std::stoi(s);
          const std::string t = Attr(c, "t");
          if (t == "inlineStr") cell.text = Unescaped(Content(Child(c, "is")));
          else if (xmlNodePtr v = Child(c, "v")) {
            cell.text = Content(v);
            // For type "s" the stored value is an index into the shared strings; at() throws if it
            // lies beyond the list. Of the other types, only a missing one or "n" marks a number.
            if (t == "s") cell.text = shared_.at(std::stoul(cell.text));
            else cell.number = t.empty() || t == "n";
          }
          cells[Position(Attr(c, "r"))] = cell;
        }
      std::vector<std::string> merges;
      for (xmlNodePtr m : Children(Child(ws, "mergeCells"), "mergeCell")) merges.push_back(Attr(m, "ref"));
      // Added together with the merges and the dimension, even when a sheet has neither, so that
      // the three lists keep the same index.
      sheets_.push_back(std::move(cells));
      merges_.push_back(std::move(merges));
      dimensions_.push_back(Attr(Child(ws, "dimension"), "ref"));
    }
    return true;
  }

  bool ok_ = false;
  std::map<std::string, std::string> parts_;
  std::vector<std::string> names_;
  std::vector<std::string> shared_;
  std::map<int, std::string> formats_;
  std::vector<int> xfFormats_;
  // One map per sheet, keyed by row and column from 0, holding only the cells the sheet contains.
  std::vector<std::map<std::pair<int, int>, Cell>> sheets_;
  std::vector<std::vector<std::string>> merges_;
  std::vector<std::string> dimensions_;
};

}  // namespace kq::test
