// Reading the envelope and the business files of a declaration as they
// stream through their schemas (xml_stream.h): each reader keeps what the
// checks need, file 1's rows go to a sink one by one. A reader raises
// ReadError when a value it needs is missing or is no amount, and
// kq::RangeError when a sum is past the range of an amount.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/envelope_reader.h"
#include "bureau/received_declaration.h"
#include "bureau/xml_stream.h"
#include "kq/currency.h"

namespace kq::bureau {

class RateTables;

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Per taxable item: the amounts of its rows (or entries) and their counts.
struct ItemSums {
  Currency sre, ynse, ynssde, ybtse;
  int64_t withheld = 0, paid = 0;  // rows with tax withheld / rows
  void Add(int64_t sre, int64_t ynse, int64_t ynssde, int64_t ybtse, int64_t paid, int64_t withheld);
};

// File 1 as read: its head, totals, the sums of every amount of its rows.
struct WithholdingReport {
  std::map<std::string, std::string> head;
  int64_t rowCount = 0;
  std::map<std::string, int64_t> totals;   // hjSre ... hjYbtse
  std::map<std::string, int64_t> rowSums;  // sre ... ybtse over the rows
  std::map<std::string, ItemSums> items;   // by zspmDm
  // The first row whose tax is not the rate table's, or empty.
  std::string rowProblem;
};

// File 1's reader: every row to the sink as it ends.
class WithholdingReportReader : public ElementVisitor {
 public:
  WithholdingReportReader(RowSink& sink, const RateTables& rates);
  ~WithholdingReportReader();
  void Field(size_t depth, std::string_view parent, std::string_view name, std::string_view text) override;
  void End(size_t depth, std::string_view name) override;
  // What was read; the row sums are those of the rows so far.
  WithholdingReport& Report();

 private:
  struct Row;
  RowSink& sink_;
  const RateTables& rates_;
  WithholdingReport report_;
  std::unique_ptr<Row> row_;
};

// File 3's head: kjywrId, wyId, bblb, sdyf.
class SettlementHeadReader : public ElementVisitor {
 public:
  void Field(size_t depth, std::string_view parent, std::string_view name, std::string_view text) override;
  void End(size_t, std::string_view) override {}
  std::map<std::string, std::string> head;
};

// File 4: the levy entries with the agent fields of each.
struct Certificate {
  std::vector<LevyEntry> entries;
  std::vector<std::map<std::string, std::string>> agents;  // kjywrsbh, kjywrdjxh, kjywrmc per entry
};
class CertificateReader : public ElementVisitor {
 public:
  void Field(size_t depth, std::string_view parent, std::string_view name, std::string_view text) override;
  void End(size_t depth, std::string_view name) override;
  Certificate certificate;

 private:
  std::map<std::string, std::string, std::less<>> entry_;
};

// A file read for its schema only.
class SchemaOnly : public ElementVisitor {
 public:
  void Field(size_t, std::string_view, std::string_view, std::string_view) override {}
  void End(size_t, std::string_view) override {}
};

// Decimal text to ten-thousandths; raises ReadError naming the element.
int64_t Amount(std::string_view element, std::string_view text);
// Ten-thousandths as decimal text with at least two decimals ("1200.00", "0.125").
std::string AmountText(int64_t value);

}  // namespace kq::bureau
