// A sheet's written cells merged into the template's rows as the part is
// written again: new rows and cells fall into order among the template's,
// a template cell written keeps its place and attributes, texts are
// escaped for XML, the used range grows, and every part nobody changed
// stays byte for byte the template's.
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

#include "host/xlsx_workbook.h"
#include "tests/host/temp_dir.h"
#include "tests/host/xlsx_reader.h"

namespace kq::test {
namespace {

const char kNs[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A small workbook: xf 1 is text ("@", id 49), xf 2 a built-in amount
// format (id 2, "0.00"); column A takes xf 2, row 5 takes xf 2 for its cells.
std::map<std::string, std::string> SmallBook() {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "</Types>"},
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                      "</Relationships>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "</Relationships>"},
      {"xl/workbook.xml", std::string("<workbook ") + kNs + " xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/styles.xml", std::string("<styleSheet ") + kNs +
                            "><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"49\"/><xf numFmtId=\"2\"/>"
                            "</cellXfs></styleSheet>"},
      {"xl/sharedStrings.xml", std::string("<sst ") + kNs + "><si><t>caption</t></si></sst>"},
      {"xl/worksheets/sheet1.xml",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet ") + kNs +
           "><dimension ref=\"B2:D5\"/><cols><col min=\"1\" max=\"1\" width=\"9\" style=\"2\"/></cols><sheetData>"
           "<row r=\"2\" spans=\"2:4\"><c r=\"B2\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"D2\" s=\"2\"><v>7</v></c></row>"
           "<row r=\"5\" customFormat=\"1\" s=\"2\"><c r=\"C5\" cm=\"1\"><f>1+1</f><v>2</v></c></row>"
           "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B2:C2\"/></mergeCells></worksheet>"},
  };
}

void WriteZip(const std::string& path, const std::map<std::string, std::string>& parts) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(za);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(za, name.c_str(), s, 0), 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

struct Write {
  int column, row;
  const char* text;
};

struct Expected {
  int column, row;
  std::string text;
  bool number;
  int style;
};

TEST(XlsxSheet, WrittenCellsFallIntoTheTemplatesRowsInOrder) {
  TempDir dir;
  const std::string in = dir / "in.xlsx";
  WriteZip(in, SmallBook());
  std::unique_ptr<host::XlsxWorkbook> book;
  ASSERT_TRUE(host::XlsxWorkbook::Open(in, &book).ok());
  // Out of order on purpose: before, between and after the template's rows
  // and cells, one cell twice.
  const Write writes[] = {
      {3, 1, "12.5"},                // D2, the template's amount cell
      {0, 1, "a&<b>\"c\""},          // A2, before the template's first cell; column A's style
      {2, 1, "between"},             // C2, between two template cells
      {5, 1, "after"},               // F2, after them
      {2, 4, "3"},                   // C5, the template's formula cell, in the row's style
      {1, 0, "  lead"},              // row 1, before every template row
      {1, 2, "ctl\x01 _x0041_ end"}, // row 3, between template rows
      {1, 9, ""},                    // row 10, after them, blank
      {0, 9, "-7"},                  // A10, left of a cell already written
      {2, 1, "twice"},               // C2 again
  };
  for (const Write& w : writes) ASSERT_TRUE(book->Sheet(0)->SetText(w.column, w.row, w.text));
  const std::string out = dir / "out.xlsx";
  ASSERT_TRUE(book->Save(out).ok());

  XlsxReader saved(out);
  ASSERT_TRUE(saved.ok());
  const Expected cells[] = {
      {0, 1, "a&<b>\"c\"", false, 2},
      {1, 1, "caption", false, 1},  // the template's own cell
      {2, 1, "twice", false, 0},
      {3, 1, "12.5", true, 2},
      {5, 1, "after", false, 0},
      {2, 4, "3", true, 2},
      {1, 0, "  lead", false, 0},
      {1, 2, "ctl\x01 _x0041_ end", false, 0},
      {0, 9, "-7", true, 2},
      {1, 9, "", false, 0},
  };
  for (const Expected& e : cells) {
    const XlsxReader::Cell c = saved.At(0, e.column, e.row);
    SCOPED_TRACE(host::CellReference(e.column, e.row));
    EXPECT_TRUE(c.present);
    EXPECT_EQ(c.text, e.text);
    EXPECT_EQ(c.number, e.number);
    EXPECT_EQ(c.style, e.style);
  }
  EXPECT_FALSE(saved.At(0, 4, 1).present);
  EXPECT_EQ(saved.Dimension(0), "A1:F10");
  EXPECT_EQ(saved.Merges(0), std::vector<std::string>{"B2:C2"});
  const std::string xml = saved.PartBytes("xl/worksheets/sheet1.xml");
  EXPECT_NE(xml.find("<c r=\"C5\" cm=\"1\" s=\"2\"><v>3</v></c>"), std::string::npos) << "the formula gives way";
  EXPECT_EQ(xml.find("spans"), std::string::npos);
}

TEST(XlsxSheet, PartsNobodyChangedStayTheTemplatesBytes) {
  TempDir dir;
  const std::string in = dir / "in.xlsx";
  WriteZip(in, SmallBook());
  std::unique_ptr<host::XlsxWorkbook> book;
  ASSERT_TRUE(host::XlsxWorkbook::Open(in, &book).ok());
  const std::string unchanged = dir / "unchanged.xlsx";
  ASSERT_TRUE(book->Save(unchanged).ok());
  ASSERT_TRUE(book->Sheet(0)->SetText(0, 0, "x"));
  const std::string written = dir / "written.xlsx";
  ASSERT_TRUE(book->Save(written).ok());

  XlsxReader original(in), same(unchanged), one(written);
  ASSERT_TRUE(original.ok() && same.ok() && one.ok());
  EXPECT_EQ(same.PartNames(), original.PartNames());
  EXPECT_EQ(one.PartNames(), original.PartNames());
  for (const std::string& name : original.PartNames()) {
    EXPECT_EQ(same.PartBytes(name), original.PartBytes(name)) << name;
    if (name != "xl/worksheets/sheet1.xml") {
      EXPECT_EQ(one.PartBytes(name), original.PartBytes(name)) << name;
    }
  }
  EXPECT_EQ(one.Text(0, 0, 0), "x");
}

}  // namespace
}  // namespace kq::test
