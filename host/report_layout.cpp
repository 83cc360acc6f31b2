/*
 * Parses the three layout files in turn, then reads and checks their values into a local layout.
 * The caller's layout is assigned only after the last check, so a failed load leaves it as it was.
 */
#include "host/report_layout.h"

#include <pugixml.hpp>

#include "kq/base/file_system.h"

namespace kq::host {

namespace {

Status Parse(const std::string& path, pugi::xml_document& doc, const char* root) {
  std::string bytes;
  if (!Files().Exists(path)) return Status::Error(1, "报表格式文件不存在：" + path);
  KQ_RETURN_IF_ERROR(Files().ReadFile(path, &bytes));
  // load_buffer copies the bytes, so doc stays valid after the local string is gone.
  const pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) return Status::Error(1, "报表格式文件不正确：" + path + "：" + r.description());
  // Without this check a file with another root would read as an empty one, since pugixml answers
  // missing nodes with null nodes that have no children.
  if (!doc.child(root)) return Status::Error(1, "报表格式文件不正确：" + path + "：没有" + root);
  return Status::Ok();
}

std::vector<ReportParam> Params(pugi::xml_node parent) {
  std::vector<ReportParam> out;
  // A missing attribute gives an empty text, not an error.
  for (pugi::xml_node p : parent.children("param")) out.push_back({p.attribute("name").as_string(), p.attribute("label").as_string()});
  return out;
}

}  // namespace

Status LoadReportLayout(const std::string& reportFile, const std::string& tableFile, const std::string& printerFile,
                        ReportLayout* layout) {
  pugi::xml_document report, table, printer;
  KQ_RETURN_IF_ERROR(Parse(reportFile, report, "report"));
  KQ_RETURN_IF_ERROR(Parse(tableFile, table, "layout"));
  KQ_RETURN_IF_ERROR(Parse(printerFile, printer, "printer"));
  ReportLayout l;
  pugi::xml_node r = report.child("report");
  l.landscape = std::string(r.attribute("orientation").as_string("portrait")) == "landscape";
  l.fontSize = r.attribute("font-size").as_double(9);
  l.headerColumns = r.child("header").attribute("columns").as_int(4);
  l.header = Params(r.child("header"));
  l.footer = Params(r.child("footer"));
  for (pugi::xml_node c : table.child("layout").children("column")) {
    ReportColumn col;
    col.field = c.attribute("field").as_string();
    col.caption = c.attribute("caption").as_string();
    // The default of 0 makes a column without a width fail the check below; the renderer divides
    // by the sum of the widths, which must be above zero.
    col.width = c.attribute("width").as_double(0);
    const std::string align = c.attribute("align").as_string("left");
    // A word other than right or center means left.
    col.align = align == "right" ? 'r' : align == "center" ? 'c' : 'l';
    if (col.field.empty() || col.width <= 0)
      return Status::Error(1, "报表格式文件不正确：" + tableFile + "：列" + col.caption + "没有字段或宽度");
    l.columns.push_back(col);
  }
  if (l.columns.empty()) return Status::Error(1, "报表格式文件不正确：" + tableFile + "：没有列");
  // The renderer also divides by headerColumns, so it must be at least 1.
  if (l.fontSize < 4 || l.fontSize > 24 || l.headerColumns < 1 || l.headerColumns > 8)
    return Status::Error(1, "报表格式文件不正确：" + reportFile + "：字号或表头列数超出范围");
  pugi::xml_node p = printer.child("printer");
  // The renderer knows the page sizes of A4 only.
  if (std::string(p.attribute("paper").as_string("A4")) != "A4")
    return Status::Error(1, "打印设置不正确：" + printerFile + "：只支持A4纸");
  l.marginMm = p.attribute("margin-mm").as_double(12);
  // The widest margin, 40 mm on both sides, still leaves 130 of the 210 mm of a portrait page.
  if (l.marginMm < 0 || l.marginMm > 40) return Status::Error(1, "打印设置不正确：" + printerFile + "：页边距超出范围");
  l.font = p.attribute("font").as_string("WenQuanYi Zen Hei");
  *layout = std::move(l);
  return Status::Ok();
}

}  // namespace kq::host
