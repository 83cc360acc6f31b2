// Reading CSV text: quoting, line numbers, the encodings (UTF-8 with or
// without a byte order mark, GBK, found when not given) and the refusal of
// bad text at its line, also across the pieces a long text is read in.
#include <gtest/gtest.h>

#include <sstream>

#include "host/csv_reader.h"
#include "platform/codepage.h"
#include "kq/base/format.h"

namespace kq::host {
namespace {

using namespace std::string_literals;

TEST(CsvReaderTest, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
  const std::string text =
      "\xEF\xBB\xBF" "a,b,c\r\n"
      "\"Smith, John\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n"
      ",,\n"
      "王小明,,\"\"\n"
      "last,row,x";
  std::vector<CsvRecord> r = ParseCsv(text);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].fields, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(r[1].fields, (std::vector<std::string>{"Smith, John", "say \"hi\"", "two\nlines"}));
  EXPECT_EQ(r[1].line, 2);
  EXPECT_EQ(r[2].fields, (std::vector<std::string>{"王小明", "", ""}));
  EXPECT_EQ(r[2].line, 5);  // after the two lines of row 2 and an empty line
  EXPECT_EQ(r[3].line, 6);
}

TEST(CsvReaderTest, BadTextIsRefusedAtItsLine) {
  const struct {
    std::string text;
    TextEncoding encoding;
    int line;
    const char* reason;  // part of the message
  } cases[] = {
      {"a,b\n\"open,field\nmore\n", TextEncoding::Auto, 2, "引号没有闭合"},
      {"a,b\nx\"y,z\n", TextEncoding::Auto, 2, "引号只能"},
      {"a\n\"q\"x\n", TextEncoding::Auto, 2, "引号后面"},
      {"a,b\n1,2\n3,\0\n"s, TextEncoding::Auto, 3, "NUL"},
      {"a,b\n\"x\ny\",\0\n"s, TextEncoding::Utf8, 3, "NUL"},  // inside the second line of a record
      {"a,b\n1,2\n\xCD\xF5,1\n", TextEncoding::Utf8, 3, "UTF-8"},      // GBK read as UTF-8
      {"a,b\n\xFF\xFE,1\n", TextEncoding::Auto, 2, "既不是"},          // neither encoding
      {"a,b\n1,\xFF\n", TextEncoding::Gbk, 2, "GBK"},
      {"\xEF\xBB\xBF" "a,b\n", TextEncoding::Gbk, 1, "字节顺序标记"},
      {"a\n\xC0\xAF\n", TextEncoding::Utf8, 2, "UTF-8"},                // an overlong '/'
      {"a\n\xED\xA0\x80\n", TextEncoding::Utf8, 2, "UTF-8"},            // a surrogate
  };
  for (const auto& c : cases) {
    try {
      ParseCsv(c.text, {.encoding = c.encoding});
      ADD_FAILURE() << c.text;
    } catch (const CsvError& e) {
      EXPECT_EQ(e.line, c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

TEST(CsvReaderTest, ValidUtf8IsWholeCharactersOnly) {
  const std::pair<std::string, size_t> cases[] = {
      {"abc", 3},           {"é王😀", 9},           {"a\xC0\xAF", 1},  {"a\xED\xA0\x80", 1},
      {"\xF4\x90\x80\x80", 0}, {"ab\xE4\xB8", 2},  {"\xE4\xB8\xAD", 3}, {"\x80", 0},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(ValidUtf8Length(text), valid) << text;
}

// 6000 records of two lines each, in UTF-8: longer than the pieces the
// decoder reads, so records and characters cross their boundaries.
std::string LongText() {
  std::string text = "id,name,n\n";
  for (int i = 0; i < 6000; ++i) text += Format("N%05d,\"王小明, 第%d\n行\",%d\n", i, i, i);
  return text;
}

TEST(CsvReaderTest, LongTextsReadTheSameInEitherEncoding) {
  const std::string utf8 = LongText();
  const std::string gbk = platform::Utf8ToGbk(utf8);
  ASSERT_GT(gbk.size(), 2u * 64 * 1024);
  for (const auto& [text, encoding] : {std::pair{utf8, TextEncoding::Auto}, std::pair{utf8, TextEncoding::Utf8},
                                       std::pair{gbk, TextEncoding::Auto}, std::pair{gbk, TextEncoding::Gbk}}) {
    std::istringstream in(text);
    CsvReader reader(in, {.encoding = encoding});
    EXPECT_EQ(reader.Encoding(), text == utf8 ? TextEncoding::Utf8 : TextEncoding::Gbk);
    std::vector<CsvRecord> records;
    for (CsvRecord rec; reader.Next(rec);) records.push_back(rec);
    ASSERT_EQ(records.size(), 6001u);
    EXPECT_EQ(records[4999].line, 2 * 4999);
    EXPECT_EQ(records[4999].fields, (std::vector<std::string>{"N04998", "王小明, 第4998\n行", "4998"}));
    EXPECT_EQ(records[6000].line, 2 * 6000);
  }
}

// Runs of plain fields and commas are read at once: a record read the same
// wherever the end of a decoded piece falls inside it.
TEST(CsvReaderTest, RecordsReadTheSameAcrossPieceEnds) {
  const std::string record = "ab,,\"q\"\"r\",,\"s\" ,t,\r\n";
  const std::vector<std::string> fields = {"ab", "", "q\"r", "", "s", "t", ""};
  for (size_t shift = 0; shift <= record.size(); ++shift) {
    const std::string filler(64 * 1024 - shift - 1, 'x');
    std::vector<CsvRecord> r = ParseCsv(filler + "\n" + record + record, {.encoding = TextEncoding::Utf8});
    ASSERT_EQ(r.size(), 3u) << shift;
    EXPECT_EQ(r[1].fields, fields) << shift;
    EXPECT_EQ(r[2].fields, fields) << shift;
    EXPECT_EQ(r[2].line, 3) << shift;
  }
}

TEST(CsvReaderTest, FieldsAndLineEndsTable) {
  const std::pair<std::string, std::vector<std::vector<std::string>>> cases[] = {
      {",,,x", {{"", "", "", "x"}}},
      {"a,\"\"\r\nb", {{"a", ""}, {"b"}}},
      {"a\rb\r\n\rc\n", {{"a"}, {"b"}, {"c"}}},
      {"\"x\"\t, y ,\"\"\"\"\n", {{"x", " y ", "\""}}},
      {"a,\"1\r\n2\",b", {{"a", "1\r\n2", "b"}}},
      {" , \n,,\n", {}},
  };
  for (const auto& [text, records] : cases) {
    std::vector<CsvRecord> r = ParseCsv(text);
    ASSERT_EQ(r.size(), records.size()) << text;
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].fields, records[i]) << text;
  }
}

TEST(CsvReaderTest, RecordsBeforeBadTextAreHandedOut) {
  std::string text = LongText();
  text.insert(text.find("N02500,") + 7, "\xFF");  // record 2501 starts at line 5002
  std::istringstream in(text);
  CsvReader reader(in, {.encoding = TextEncoding::Utf8});
  int read = 0;
  try {
    for (CsvRecord rec; reader.Next(rec);) ++read;
    ADD_FAILURE() << "read to the end";
  } catch (const CsvError& e) {
    EXPECT_EQ(e.line, 5002);
  }
  EXPECT_EQ(read, 2501);  // the header and records N00000 to N02499
}

}  // namespace
}  // namespace kq::host
