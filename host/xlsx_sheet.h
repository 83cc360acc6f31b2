// One worksheet of an open workbook (host/xlsx_workbook.h): the template's
// sheet part parsed once, and the cells written since, kept by row and
// column beside it. The part is written again as one stream: the template's
// rows and cells in order with the written cells merged in, so a list of
// many rows costs a pass over them and no XML element per cell.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "kq/base/status.h"

namespace kq::host {

inline constexpr unsigned kXlsxParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// Per cell format (xf) of the workbook's styles: whether its number format
// is numeric.
struct CellStyles {
  std::vector<bool> numeric;
  bool IsNumeric(int xf) const { return xf >= 0 && xf < static_cast<int>(numeric.size()) && numeric[xf]; }
};

class XlsxSheet {
 public:
  XlsxSheet(std::string part, std::shared_ptr<const CellStyles> styles);
  ~XlsxSheet();
  XlsxSheet(const XlsxSheet&) = delete;
  XlsxSheet& operator=(const XlsxSheet&) = delete;

  // Reads the template's part; an error says what is wrong with it.
  Status Load(const std::string& bytes);
  // The part's name in the package ("xl/worksheets/sheet1.xml").
  const std::string& Part() const { return part_; }

  // Writes text into the cell at (column, row), both from 0, creating it
  // where the template has none. The cell keeps its style (else the row's
  // or the column's); a decimal number goes in as a number where that
  // style's number format is numeric, anything else as text. An empty text
  // leaves the cell blank. False for an address outside the sheet's range.
  bool SetText(int32_t column, int32_t row, const std::string& text);

  // Marks the sheet as the selected tab or not.
  void SetTabSelected(bool selected);
  // Whether the part differs from the template's bytes.
  bool Changed() const { return changed_; }
  // The part as it is now: the template's XML with the written cells.
  std::string Xml() const;

 private:
  enum class Kind : uint8_t { Blank, Number, Text };
  struct Written {
    int32_t column;
    int32_t style;  // the cell format index; -1: none
    Kind kind;
    std::string text;
  };
  using WrittenRow = std::vector<Written>;  // by column

  int32_t StyleFor(int32_t column, int32_t row) const;
  void WriteSheetData(pugi::xml_node sheetData, std::string& out) const;
  void WriteRow(pugi::xml_node templateRow, int32_t row, const WrittenRow& cells, std::string& out) const;
  void WriteCell(pugi::xml_node templateCell, int32_t row, const Written& cell, std::string& out) const;
  std::string Dimension() const;

  std::string part_;
  std::shared_ptr<const CellStyles> styles_;
  pugi::xml_document doc_;
  pugi::xml_node sheetData_;
  std::map<int32_t, pugi::xml_node> rows_;  // the template's, by row from 0
  std::map<int32_t, int> columnStyle_;      // column from 0 -> xf
  std::map<int32_t, WrittenRow> written_;   // by row from 0
  int32_t firstRow_ = INT32_MAX, lastRow_ = -1, firstColumn_ = INT32_MAX, lastColumn_ = -1;
  bool changed_ = false;
};

// "A1" style reference of (column, row) from 0.
std::string CellReference(int32_t column, int32_t row);

}  // namespace kq::host
