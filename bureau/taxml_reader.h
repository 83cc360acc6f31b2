// Reading the envelope and the business files of a declaration (pugixml)
// once they passed their schemas. A reader raises ReadError when a value it
// needs is missing or is no amount.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/received_declaration.h"

namespace kq::bureau {

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The submission envelope: the head's expand items and the declaration
// document of its body.
struct Envelope {
  std::map<std::string, std::string> expand;  // name -> value
  std::string jywysbh, djxh, ywlxDm, ywbw;
  int64_t sblxDm = -1;
};
// The envelope's head and the text of its body (the CDATA sections joined).
void ReadEnvelopeHead(std::string_view text, Envelope& out, std::string& body);
void ReadDeclarationDocument(std::string_view text, Envelope& out);

// File 1: its head, rows, totals and the sums of every amount of the rows
// (kq::RangeError when a sum is past the range of an amount).
struct WithholdingReport {
  std::map<std::string, std::string> head;
  std::vector<DeclarationRow> rows;
  std::map<std::string, int64_t> totals;   // hjSre ... hjYbtse
  std::map<std::string, int64_t> rowSums;  // sre ... ybtse over the rows
};
WithholdingReport ReadWithholdingReport(std::string_view text);

// File 3's head: kjywrId, wyId, bblb, sdyf.
std::map<std::string, std::string> ReadSettlementHead(std::string_view text);

// File 4: the levy entries with the agent fields of each.
struct Certificate {
  std::vector<LevyEntry> entries;
  std::vector<std::map<std::string, std::string>> agents;  // kjywrsbh, kjywrdjxh, kjywrmc per entry
};
Certificate ReadCertificate(std::string_view text);

// Decimal text to ten-thousandths; raises ReadError naming the element.
int64_t Amount(const std::string& element, const std::string& text);
// Ten-thousandths as decimal text with at least two decimals ("1200.00", "0.125").
std::string AmountText(int64_t value);

}  // namespace kq::bureau
