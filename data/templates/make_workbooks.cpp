// Builds the spreadsheet templates from their description (workbooks.json):
// per workbook its sheets, per sheet the column widths and styles, the
// captions, merged header cells, the twelve month names and the formatted
// blank cells the exports fill. Run at build time:
//   make_workbooks DESCRIPTION.json OUTPUT_FOLDER
// Cells are (column, row) from 0, as the host's spreadsheet service counts.
#include <xlsxwriter.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;

const char* const kMonthNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                     "七月", "八月", "九月", "十月", "十一月", "十二月"};

lxw_format* MakeFormat(lxw_workbook* book, const json& d) {
  lxw_format* f = workbook_add_format(book);
  format_set_font_name(f, "宋体");
  format_set_font_size(f, d.value("size", 10.0));
  if (d.value("bold", false)) format_set_bold(f);
  if (d.value("border", false)) format_set_border(f, LXW_BORDER_THIN);
  if (d.value("wrap", false)) format_set_text_wrap(f);
  const std::string align = d.value("align", "");
  if (align == "center") format_set_align(f, LXW_ALIGN_CENTER);
  if (align == "right") format_set_align(f, LXW_ALIGN_RIGHT);
  format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  if (d.contains("num")) format_set_num_format(f, d["num"].get<std::string>().c_str());
  if (d.contains("fill")) format_set_bg_color(f, std::stoul(d["fill"].get<std::string>(), nullptr, 16));
  return f;
}

void Check(lxw_error e, const std::string& what) {
  if (e != LXW_NO_ERROR) throw std::runtime_error(what + ": " + lxw_strerror(e));
}

void BuildSheet(lxw_workbook* book, const std::map<std::string, lxw_format*>& styles, const json& s) {
  auto style = [&](const json& item) -> lxw_format* {
    const std::string name = item.value("style", "");
    if (name.empty()) return nullptr;
    const auto at = styles.find(name);
    if (at == styles.end()) throw std::runtime_error("unknown style " + name);
    return at->second;
  };
  const std::string name = s.at("name");
  lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
  if (!sheet) throw std::runtime_error("sheet " + name);
  // [first, last, width, style]
  for (const json& c : s.value("columns", json::array())) {
    json st = json::object();
    if (c.size() > 3) st["style"] = c[3];
    Check(worksheet_set_column(sheet, c[0], c[1], c[2].get<double>(), style(st)), name + " columns");
  }
  // [row, height]
  for (const json& r : s.value("rows", json::array()))
    Check(worksheet_set_row(sheet, r[0], r[1].get<double>(), nullptr), name + " rows");
  // Formatted blank cells: {"from": [c, r], "to": [c, r], "style"}.
  for (const json& b : s.value("blanks", json::array()))
    for (int r = b["from"][1]; r <= b["to"][1].get<int>(); ++r)
      for (int c = b["from"][0]; c <= b["to"][0].get<int>(); ++c)
        Check(worksheet_write_blank(sheet, r, c, style(b)), name + " blanks");
  // Texts: {"at": [c, r], "text", "style"}, merged over "to": [c, r].
  for (const json& t : s.value("texts", json::array())) {
    const std::string text = t.at("text");
    const int c = t["at"][0], r = t["at"][1];
    if (t.contains("to"))
      Check(worksheet_merge_range(sheet, r, c, t["to"][1], t["to"][0], text.c_str(), style(t)), name + " merge");
    else
      Check(worksheet_write_string(sheet, r, c, text.c_str(), style(t)), name + " text");
  }
  // The month names down a column from a row: {"at": [c, r], "style"}.
  if (s.contains("months")) {
    const json& m = s["months"];
    for (int i = 0; i < 12; ++i)
      Check(worksheet_write_string(sheet, m["at"][1].get<int>() + i, m["at"][0], kMonthNames[i], style(m)),
            name + " months");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_workbooks DESCRIPTION.json OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const json d = json::parse(in);
    for (const json& w : d.at("workbooks")) {
      const std::string path = std::string(argv[2]) + "/" + w.at("file").get<std::string>();
      lxw_workbook* book = workbook_new(path.c_str());
      if (!book) throw std::runtime_error("cannot create " + path);
      std::map<std::string, lxw_format*> styles;
      for (const auto& [name, st] : d.at("styles").items()) styles[name] = MakeFormat(book, st);
      for (const json& s : w.at("sheets")) BuildSheet(book, styles, s);
      Check(workbook_close(book), path);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_workbooks: %s\n", e.what());
    return 1;
  }
  return 0;
}
