// The host's report layouts: the files a print names (the report ".rav", the
// table ".xml" and "PrinterSet.xml" in the report-template folder), in a
// small XML format of the host's own:
//   report.rav    <report orientation="landscape|portrait" font-size="8">
//                   <header columns="4"><param name="xm" label="姓名"/>...</header>
//                   <footer><param name="dyr" label="打印人"/>...</footer></report>
//   table.xml     <layout><column field="SDYF" caption="月份" width="14"
//                   align="left|center|right"/>...</layout>
//   PrinterSet    <printer paper="A4" margin-mm="12" font="WenQuanYi Zen Hei"/>
// Widths are relative: the columns share the page's width in their ratio.
#pragma once

#include <string>
#include <vector>

#include "kq/base/status.h"

namespace kq::host {

struct ReportParam {
  std::string name;   // the parameter's name in the print's list
  std::string label;  // shown before its value
};

struct ReportColumn {
  std::string field;
  std::string caption;
  double width = 1;
  char align = 'l';  // 'l', 'c' or 'r'
};

struct ReportLayout {
  bool landscape = false;
  double fontSize = 9;     // points, of the table; the title is larger
  int headerColumns = 4;   // parameters per header line
  std::vector<ReportParam> header;
  std::vector<ReportParam> footer;
  std::vector<ReportColumn> columns;
  double marginMm = 12;
  std::string font = "WenQuanYi Zen Hei";
};

// Reads the three files; a failure names the file and what is wrong with it
// (missing, not XML, no columns, an unknown paper).
Status LoadReportLayout(const std::string& reportFile, const std::string& tableFile, const std::string& printerFile,
                        ReportLayout* layout);

}  // namespace kq::host
