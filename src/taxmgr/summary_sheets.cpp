/*
 * Writes one summary into the sheets of a workbook, driven by a table that gives each sheet its
 * header columns, row positions and summed columns. FillSummarySheet writes the header, places
 * each detail row by its month and adds its values up per column, then writes the total row from
 * those sums. Values that are not plain sums, such as rates and month texts, are written by
 * separate code for the sheet concerned. The sheet index k runs from 0 to 3 throughout and is used
 * unchecked, so a caller must take it from the bits of SummarySheetMask or stay in that range
 * itself.
 */
#include "src/taxmgr/summary_sheets.h"

#include <map>
#include <vector>

#include "kq/base/format.h"
#include "kq/base/prop_value.h"
#include "kq/errors.h"
#include "src/frame/services.h"
#include "src/frame/sheet_cells.h"

namespace kq {

namespace {

using Getter = Currency (IJWRYNDSBTaxDetailItem::*)();

// A column summed into the total row.
struct SumColumn {
  // Counted from 0; also the key of the running sum, so a column may appear only once per sheet.
  int32_t column;
  Getter value;
  bool days;      // "#0.0", else "#0.00"
  // For another row the cell is left untouched and nothing is added to the total.
  bool wageOnly;  // written (and summed) for a wages-and-salaries row only
};

struct SheetLayout {
  int32_t header[4];  // columns of BBLB/SBND, ZZLX/XM, ZZHM/GJ, SFGG/LHSJ
  // With offset 9, March goes to row 12.
  int32_t wageRowOffset;  // a wage row of month M goes to row M + offset
  int32_t otherRow;       // -1: other rows are not written
  // Lies directly below the last detail line: with offset 5, December is row 17, the other row 18
  // and the total 19. Moving one of them means moving the rest.
  int32_t totalRow;
  std::vector<SumColumn> sums;
};

using D = IJWRYNDSBTaxDetailItem;

// The table is built once, on the first call, and shared by all later ones.
const SheetLayout& Layout(int32_t k) {
  static const SheetLayout kLayouts[kSummarySheets] = {
      {{1, 3, 5, 8}, 9, -1, 22,
       {{2, &D::GetJNJZTS, true, false}, {3, &D::GetJWGXTS, true, false}, {4, &D::GetJWGRXJTS, true, false},
        {5, &D::GetJWPXTS, true, false}, {6, &D::GetQTTS, true, false}, {7, &D::GetJNGZTS, true, false},
        {8, &D::GetJWGZTS, true, false}}},
      {{1, 3, 5, 8}, 5, 18, 19,
       {{3, &D::GetJNSDJNZF, false, false}, {4, &D::GetJNSDJWZF, false, false}, {5, &D::GetJWSDJNZF, false, false},
        {6, &D::GetJWSDJWZF, false, false}, {7, &D::GetSRE_CJ, false, false}}},
      {{1, 4, 6, 10}, 5, -1, 18,
       {{1, &D::GetZFBT, false, false}, {2, &D::GetHSBT, false, false}, {3, &D::GetXYF, false, false},
        {4, &D::GetBQF, false, false}, {5, &D::GetCCBT, false, false}, {6, &D::GetTQF, false, false},
        {7, &D::GetYYPXF, false, false}, {8, &D::GetZNJYFBT, false, false}, {9, &D::GetQTFY, false, false},
        {10, &D::GetMSSD, false, false}}},
      {{2, 7, 13, 20}, 5, 18, 19,
       {{1, &D::GetJNGZTS, true, true}, {2, &D::GetJWGZTS, true, true}, {3, &D::GetJNSD, false, false},
        {4, &D::GetJWSD, false, false}, {8, &D::GetSRE, false, false}, {9, &D::GetMSSD, false, false},
        {10, &D::GetSQKCXMHJ, false, false}, {12, &D::GetSJJZE, false, false}, {14, &D::GetZYKCJZE, false, false},
        {15, &D::GetWDKJZE, false, false}, {16, &D::GetYNSSDE, false, false}, {19, &D::GetYNSE, false, false},
        {20, &D::GetYKJSE, false, false}, {21, &D::GetYZJSE, false, false}, {22, &D::GetYBTSE, false, false}}},
  };
  return kLayouts[k];
}

void WriteHeader(SheetCells& cells, int32_t k, IJWRYNDSBTaxSummaryItem* summary) {
  const SheetLayout& layout = Layout(k);
  static const char* const kFirst[4] = {"BBLB", "ZZLX", "ZZHM", "SFGG"};
  static const char* const kSecond[4] = {"SBND", "XM", "GJ", "LHSJ"};
  // Each pair shares a column, the first name in row 1 and the second in row 2: on sheet 3, ZZHM
  // and GJ both go to column 13.
  for (int i = 0; i < 4; ++i) {
    cells.Put(layout.header[i], 1, summary->GetPropDisplayText(kFirst[i]));
    cells.Put(layout.header[i], 2, summary->GetPropDisplayText(kSecond[i]));
  }
  if (k == 0) {
    const std::string entries[3][3] = {
        {summary->GetJNWFWDW1(), summary->GetJNWFWZW1(), summary->GetJNWFWDD1()},
        {summary->GetJNWFWDW2(), summary->GetJNWFWZW2(), summary->GetJNWFWDD2()},
        {summary->GetJNWFWDW3(), summary->GetJNWFWZW3(), summary->GetJNWFWDD3()}};
    // The three entries take rows 4 to 6, one row each.
    for (int n = 0; n < 3; ++n) {
      cells.Put(0, 4 + n, entries[n][0]);
      cells.Put(4, 4 + n, entries[n][1]);
      cells.Put(7, 4 + n, entries[n][2]);
    }
  }
  if (k == 3) cells.Put(2, 3, summary->GetPropDisplayText("ZHNS"));
}

// The month number of characters 5 and 6 of MXSDYF; raises for a text that
// is no number, as the run-time library's conversion does.
int32_t MonthNumber(const std::string& mxsdyf) {
  // "201903" gives "03" and so 3; a text of four bytes or fewer gives an empty part, which raises
  // below.
  const std::string part = mxsdyf.size() > 4 ? mxsdyf.substr(4, 2) : "";
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(part, &used);
  } catch (const std::exception&) {
    // No part is this long, so the length test below fails and raises the one ConvertError for
    // every bad text.
    used = std::string::npos;
  }
  // stoi stops at the first non-digit and accepts a leading blank or plus sign: "1x" would pass as
  // 1 without the length test.
  if (part.empty() || used != part.size() || part[0] == ' ' || part[0] == '+')
    throw ConvertError(Format("'%s' is not a valid integer value", part.c_str()));
  return value;
}

// Sheet 3's columns that are not summed.
void WriteComputationColumns(SheetCells& cells, int32_t row, IJWRYNDSBTaxDetailItem* d, bool wage, bool none) {
  cells.Put(5, row, d->GetPropDisplayText("SKFDFS"));
  if (wage) {
    Ref<IFDFSCodeDict> modes = FDFSDict();
    const int32_t mode = d->GetSKFDFS();
    // Column 6 holds an amount for two of the modes, a ratio for the third and is blank for the
    // rest.
    if (mode == modes->BHSCode() || mode == modes->DEFDCode()) cells.Put(6, row, AmountText(d->GetGZFDSE()));
    else if (mode == modes->BLFDCode()) cells.Put(6, row, AmountText(d->GetGZFDBL()));
    else cells.Put(6, row, "");
  }
  if (d->GetSDXM() == SDXMDict()->BonusCode())
    cells.Put(7, row, none ? "" : BaseFuncs()->FormatMonthText(d->GetMXSDYF(), "yyyy年MM月"));
  cells.Put(11, row, none ? "0.00" : AmountText(wage ? d->GetFYKCBZ() : d->GetMSXMHJ()));
  cells.Put(13, row, d->GetPropDisplayText("JZBL"));
  // SL is a percentage and the cell takes the fraction: 20 is written as 0.2.
  cells.Put(17, row, FormatFloat2(d->GetSL().ToDouble() / 100));
  cells.Put(18, row, AmountText(d->GetSSKCS()));
}

}  // namespace

// Kind 2 gives 0x04 and kind 4 gives 0x0F. That last mask is fixed to four sheets and must grow
// with kSummarySheets.
uint8_t SummarySheetMask(uint8_t kind) {
  if (kind < kSummarySheets) return static_cast<uint8_t>(1u << kind);
  return kind == kSummarySheets ? 0x0F : 0;
}

// The whole rest must match: "2019无" is true, a longer text is not. The length test keeps compare
// from throwing on a short text.
bool MonthIsNone(const std::string& mxsdyf) { return mxsdyf.size() > 4 && mxsdyf.compare(4, std::string::npos, "无") == 0; }

void FillSummarySheet(IExcelSheet* sheet, int32_t k, IJWRYNDSBTaxSummaryItem* summary) {
  SheetCells cells(sheet);
  const SheetLayout& layout = Layout(k);
  WriteHeader(cells, k, summary);
  // A column without an entry starts from a default Currency, so the total row is written even
  // when there are no details.
  std::map<int32_t, Currency> sums;
  Currency dayTotal;
  const std::string& wageCode = SDXMDict()->WageCode();
  Ref<IJWRYNDSBTaxDetailItems> details = summary->GetDetailItems();
  int32_t month = 0;  // none yet: a wage row must name its own
  for (int32_t i = 0; details && i < details->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxDetailItem> d = details->GetDetail(i);
    const std::string mxsdyf = d->GetMXSDYF();
    const bool none = MonthIsNone(mxsdyf);
    // Runs before rows are skipped, so a malformed month in a bonus row raises even on a sheet
    // that does not show that row.
    if (!none) month = MonthNumber(mxsdyf);
    const bool wage = d->GetSDXM() == wageCode;
    // Only wage rows are placed by month. Month 13 would land on row 22 of sheet 0, its total row,
    // or on row 18 of sheet 1, the line for other rows.
    if (wage && (month < 1 || month > 12))
      throw Error(Format("明细的所得月份%s不正确", mxsdyf.c_str()));
    if (!wage && layout.otherRow < 0) continue;
    const int32_t row = wage ? month + layout.wageRowOffset : layout.otherRow;
    for (const SumColumn& c : layout.sums) {
      if (c.wageOnly && !wage) continue;
      const Currency v = (d.get()->*c.value)();
      cells.Put(c.column, row, c.days ? DaysText(v) : AmountText(v));
      sums[c.column] = sums[c.column] + v;
    }
    // The days in column 1 come as display text, not through a getter, so they are summed apart
    // from the table: "31", "28" and a text that is no number total 59.
    if (k == 0) {
      const std::string days = d->GetPropDisplayText("DYTS");
      cells.Put(1, row, days);
      try {
        dayTotal = dayTotal + TextToAmount(days);
      } catch (const ConvertError&) {
        // a text that is no number counts 0
      }
    }
    if (k == 3) WriteComputationColumns(cells, row, d.get(), wage, none);
  }
  for (const SumColumn& c : layout.sums)
    cells.Put(c.column, layout.totalRow, c.days ? DaysText(sums[c.column]) : AmountText(sums[c.column]));
  if (k == 0) cells.Put(1, layout.totalRow, DaysText(dayTotal));
  // Column 11 mixes two kinds of value, one for wage rows and one for the others, and gets a mark
  // in place of a sum.
  if (k == 3) cells.Put(11, layout.totalRow, "*");
}

}  // namespace kq
