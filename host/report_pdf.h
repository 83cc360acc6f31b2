// A report as a PDF file (cairo and pango): A4 in the layout's orientation,
// on every page the title, the header of parameters and the ruled table's
// captions, the rows of the data set (a totals row, one holding "合计", in
// bold), and at the foot the footer parameters and "第 n 页 共 m 页".
// Rows wrap their texts within their columns; a page holds whole rows.
#pragma once

#include <string>

#include "host/report_layout.h"
#include "kq/host/print_data_set.h"

namespace kq::host {

struct ReportPages {
  int32_t pages = 0;
};

// Writes the PDF to path atomically (a temporary name in its folder, then
// the rename): a failure leaves no file of its own and names the cause,
// also a field the layout names that the data set lacks.
Status WriteReportPdf(const ReportLayout& layout, IPrintDataSet* data, INameValueList* params,
                      const std::string& path, ReportPages* pages = nullptr);

}  // namespace kq::host
