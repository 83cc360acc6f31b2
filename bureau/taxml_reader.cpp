/*
 * Turns the element texts of the business files into numbers and records. Field receives each text
 * with its parent's name and stores it; End, at the close of a row or entry element, checks that
 * the needed texts are there and converts them. A withholding row is then added to the running
 * sums, checked against the tax tables and passed to the sink, so no list of rows builds up here.
 * Report must be called to bring the sums into the report. Text that cannot be converted raises
 * ReadError.
 */
#include "bureau/taxml_reader.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <unordered_map>

#include "bureau/row_tax_check.h"
#include "bureau/taxml_names.h"
#include "kq/base/decimal_text.h"

namespace kq::bureau {
namespace {

int64_t Integer(std::string_view element, std::string_view value) {
  const std::string text(value);
  char* end = nullptr;
  errno = 0;
  // strtoll skips leading spaces but stops at the first character that is no digit, so "12a"
  // leaves end at the a and is refused. It reports overflow only through errno, which is why that
  // is zeroed first.
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE)
    throw ReadError("element " + std::string(element) + " is no number: " + text);
  return v;
}

// The field's text, taken out of the fields (each is read once).
std::string Needed(std::map<std::string, std::string, std::less<>>& fields, const char* parent, const char* name) {
  auto it = fields.find(name);
  if (it == fields.end()) throw ReadError(std::string("element ") + parent + "/" + name + " is missing");
  // The key stays behind with a moved-from string, so the map has to be cleared before the next
  // entry is gathered.
  return std::move(it->second);
}

// The amounts of a row that the totals are made of.
constexpr std::string_view kRowAmounts[] = {"sre",      "mssdje",     "ylbxje", "yilbxje",  "sybxje",  "zfgjjje",
                                            "ccyzje",   "yxkcdfye",   "sqkcxmqtje", "sqkcxmjehj", "jcfye", "zykcdjze",
                                            "ynssde",   "ynse",       "jmse",   "yingkjse", "ykjse",   "ybtse"};
constexpr size_t kAmounts = std::size(kRowAmounts);
// The texts of a row the bureau keeps, after the amounts.
constexpr std::string_view kRowTexts[] = {"xh", "nsrxm", "zzlxdm", "zzhm", "nsrsbh", "sdxmdm", "zspmDm", "sdqjq",
                                          "sdqjz", "sl1", "sskcs"};
// Slots 0 to 17 are the amounts and 18 to 28 the texts, so an amount's slot is also its index in
// the sums.
constexpr size_t kSlots = kAmounts + std::size(kRowTexts);

constexpr std::string_view SlotName(size_t slot) {
  return slot < kAmounts ? kRowAmounts[slot] : kRowTexts[slot - kAmounts];
}

// A named slot, found when the reader is compiled.
consteval size_t Slot(std::string_view name) {
  for (size_t i = 0; i < kSlots; ++i)
    if (SlotName(i) == name) return i;
  // Reaching a throw is no constant expression, so a misspelt name fails to compile.
  throw "no such slot";
}

// The slot of a row element, -1 for one the bureau does not keep.
int SlotOf(std::string_view name) {
  // Built once, at the first call; its keys view string literals, which outlive it.
  static const std::unordered_map<std::string_view, int> slots = [] {
    std::unordered_map<std::string_view, int> m;
    for (size_t i = 0; i < kSlots; ++i) m.emplace(SlotName(i), static_cast<int>(i));
    return m;
  }();
  auto it = slots.find(name);
  return it == slots.end() ? -1 : it->second;
}

}  // namespace

// Scaled to four decimals: "12.5" becomes 125000.
int64_t Amount(std::string_view element, std::string_view text) {
  int64_t v = 0;
  if (ParseScaledDecimal(text, 4, v) != DecimalStatus::Ok)
    throw ReadError("element " + std::string(element) + " is no amount: " + std::string(text));
  return v;
}

std::string AmountText(int64_t value) {
  bool negative = value < 0;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string frac = std::to_string(v % 10000);
  // The padding keeps the place value: 30500 leaves 500, padded to "0500", trimmed to "05", giving
  // "3.05". At least two decimals stay.
  frac.insert(0, 4 - frac.size(), '0');
  while (frac.size() > 2 && frac.back() == '0') frac.pop_back();
  return (negative ? "-" : "") + std::to_string(v / 10000) + "." + frac;
}

void ItemSums::Add(int64_t sreRaw, int64_t ynseRaw, int64_t ynssdeRaw, int64_t ybtseRaw, int64_t rows,
                   int64_t taxed) {
  sre += Currency::FromRaw(sreRaw);
  ynse += Currency::FromRaw(ynseRaw);
  ynssde += Currency::FromRaw(ynssdeRaw);
  ybtse += Currency::FromRaw(ybtseRaw);
  // The builtin stores the wrapped count even when it reports overflow, so these sums are not
  // usable after the raise.
  if (__builtin_add_overflow(paid, rows, &paid) || __builtin_add_overflow(withheld, taxed, &withheld))
    ThrowAmountRange();
}

// values outlive their row to keep their memory; seen alone tells which of them belong to the
// current one.
struct WithholdingReportReader::Row {
  std::array<std::string, kSlots> values;
  std::array<bool, kSlots> seen{};
  DeclarationRow row;  // the row handed to the sink, its texts' room kept for the next
  std::array<Currency, kAmounts> sums{};  // over the rows so far
  std::string itemKey;       // the taxable item of the row before
  ItemSums* item = nullptr;  // and its sums
};

WithholdingReportReader::WithholdingReportReader(RowSink& sink, const RateTables& rates)
    : sink_(sink), rates_(rates), row_(std::make_unique<Row>()) {
  // Each amount has an entry from the start, zero until Report fills it in.
  for (std::string_view name : kRowAmounts) report_.rowSums[std::string(name)] = 0;
}

WithholdingReportReader::~WithholdingReportReader() = default;

// Copies the running sums into the map by name; rows that end later show up there only after
// another call.
WithholdingReport& WithholdingReportReader::Report() {
  for (size_t i = 0; i < kAmounts; ++i) report_.rowSums[std::string(kRowAmounts[i])] = row_->sums[i].raw;
  return report_;
}

void WithholdingReportReader::Field(size_t, std::string_view parent, std::string_view name, std::string_view text) {
  if (parent == "kjgrsdsbgbMx") {
    if (int slot = SlotOf(name); slot >= 0) {
      // An element repeated within a row overwrites the earlier text.
      row_->values[slot] = text;
      row_->seen[slot] = true;
    }
  } else if (parent == "head") {
    report_.head[std::string(name)] = text;
  } else if (parent == "kjgrsdsbgbHj") {
    report_.totals[std::string(name)] = Amount(name, text);
  }
}

void WithholdingReportReader::End(size_t, std::string_view name) {
  if (name != "kjgrsdsbgbMx") return;
  Row& r = *row_;
  auto text = [&](size_t slot) -> const std::string& {
    // Without this test a missing element would silently take the text of a preceding row.
    if (!r.seen[slot]) throw ReadError("element kjgrsdsbgbMx/" + std::string(SlotName(slot)) + " is missing");
    return r.values[slot];
  };
  std::array<int64_t, kAmounts> amounts{};
  for (size_t i = 0; i < kAmounts; ++i) amounts[i] = Amount(kRowAmounts[i], text(i));

  DeclarationRow& row = r.row;
  row.xh = Integer("xh", text(Slot("xh")));
  row.nsrxm = text(Slot("nsrxm"));
  row.zzlxdm = text(Slot("zzlxdm"));
  row.zzhm = text(Slot("zzhm"));
  row.nsrsbh = text(Slot("nsrsbh"));
  row.sdxmdm = text(Slot("sdxmdm"));
  row.zspmDm = text(Slot("zspmDm"));
  row.sdqjq = text(Slot("sdqjq"));
  row.sdqjz = text(Slot("sdqjz"));
  row.sre = amounts[Slot("sre")];
  row.ynssde = amounts[Slot("ynssde")];
  row.sl1 = Amount("sl1", text(Slot("sl1")));
  row.sskcs = Amount("sskcs", text(Slot("sskcs")));
  row.ynse = amounts[Slot("ynse")];
  row.ybtse = amounts[Slot("ybtse")];

  // All of the row's texts are converted by now, so a ReadError above leaves the sums without any
  // part of it.
  for (size_t i = 0; i < kAmounts; ++i) r.sums[i] += Currency::FromRaw(amounts[i]);
  // Rows of one taxable item mostly follow one another.
  if (!r.item || r.itemKey != row.zspmDm) {
    // The pointer is kept across rows, so items must not move its elements when others are added.
    r.item = &report_.items[row.zspmDm];
    r.itemKey = row.zspmDm;
  }
  // A row at the rate 0 counts as paid but not as withheld.
  r.item->Add(row.sre, row.ynse, row.ynssde, row.ybtse, 1, row.sl1 != 0 ? 1 : 0);
  // Only the first problem is kept, and later rows are no longer checked. The faulty row is still
  // counted and handed on.
  if (report_.rowProblem.empty()) report_.rowProblem = RowTaxProblem(row, rates_);
  ++report_.rowCount;
  // The same row object is overwritten by the next row, so a sink must copy what it keeps.
  sink_.Add(row);
  r.seen.fill(false);
}

void SettlementHeadReader::Field(size_t depth, std::string_view parent, std::string_view name, std::string_view text) {
  // A head element at another depth is ignored.
  if (depth == 3 && parent == "head") head[std::string(name)] = text;
}

void CertificateReader::Field(size_t, std::string_view parent, std::string_view name, std::string_view text) {
  // Every child is gathered by name, and End picks out those it needs.
  if (parent == "sbbyzxx") entry_[std::string(name)] = text;
}

void CertificateReader::End(size_t, std::string_view name) {
  if (name != "sbbyzxx") return;
  auto field = [&](const char* n) { return Needed(entry_, "sbbyzxx", n); };
  LevyEntry entry;
  entry.xh = Integer("xh", field("xh"));
  entry.zspmDm = field("zspmDm");
  entry.grsdssdxmDm = field("grsdssdxmDm");
  entry.skssqq = field("skssqq");
  entry.skssqz = field("skssqz");
  entry.sl1 = Amount("sl1", field("sl1"));
  entry.sre = Amount("sre", field("sre"));
  entry.ynssde = Amount("ynssde", field("ynssde"));
  entry.ynse = Amount("ynse", field("ynse"));
  entry.ybtse = Amount("ybtse", field("ybtse"));
  entry.kjskrc = Integer("kjskrc", field("kjskrc"));
  entry.zfsrrc = Integer("zfsrrc", field("zfsrrc"));
  certificate.entries.push_back(std::move(entry));
  // One agent record is pushed per entry, so the two lists run in step by index.
  certificate.agents.push_back({{"kjywrsbh", field("kjywrsbh")}, {"kjywrdjxh", field("kjywrdjxh")},
                                {"kjywrmc", field("kjywrmc")}});
  // An element absent from the next entry is then reported as missing instead of being found under
  // its old key.
  entry_.clear();
}

}  // namespace kq::bureau
