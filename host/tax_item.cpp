/*
 * Keeps one tax return item in compact form and builds or checks its key. The month lives in one
 * of two places: six digits become the number sdyf_, other text goes into the packed texts with
 * sdyf_ at -1, and MonthView, Period and the setters follow this split. The Columns table drives
 * the rest: ClassProps makes the properties from it in order, and StoreOf uses the same order to
 * turn a property's index back into its storage slot.
 */
#include "host/tax_item.h"

#include "kq/base/slot_props.h"
#include "kq/base/month.h"

namespace kq::host {

namespace {

// Writes n as exactly `width` digits.
char* PutDigits(char* out, int n, int width) {
  // Fills from the right, so 7 at width 2 gives "07"; digits beyond the width are lost from the
  // left.
  for (int i = width - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
  return out + width;
}

// Writes the day as yyyyMMdd.
char* PutDay(char* out, int year, int month, int day) {
  return PutDigits(PutDigits(PutDigits(out, year, 4), month, 2), day, 2);
}

// The part of a key after "NSRID_SDXM_": "first_last" (17 characters), or
// "_" when year and month are no month. Returns its length.
size_t PeriodOf(char (&out)[17], int year, int month, bool yearly) {
  // The year bound keeps a day at 8 characters, which the 17-character buffer relies on: 8 + 1 +
  // 8.
  if (year < 1 || year > 9999 || month < 1 || month > 12) {
    out[0] = '_';
    return 1;
  }
  // February 2023 gives "20230201_20230228", or "20230101_20231231" when yearly. No terminating
  // zero is written, so callers must use the returned length.
  char* p = yearly ? PutDay(out, year, 1, 1) : PutDay(out, year, month, 1);
  *p++ = '_';
  if (yearly) PutDay(p, year, 12, 31);
  else PutDay(p, year, month, Month(year, month).Days());
  return sizeof out;
}

// The same for the month of a text whose first six characters are yyyymm.
size_t PeriodText(char (&out)[17], std::string_view month, bool yearly) {
  const std::optional<Month> m = Month::ParsePrefix(month);
  // Zeros fail the range test in PeriodOf, which then writes the lone "_".
  return m ? PeriodOf(out, m->year(), m->month(), yearly) : PeriodOf(out, 0, 0, yearly);
}

// Tests the form only: "202313" passes though it is no month, and is then held as a number whose
// period is "_".
bool SixDigits(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Built in place: it is made for every return item a search indexes.
void AppendTaxItemKey(std::string& out, std::string_view nsrid, std::string_view sdxm, std::string_view month,
                      bool yearly) {
  char period[17];
  const size_t n = PeriodText(period, month, yearly);
  out.reserve(out.size() + nsrid.size() + sdxm.size() + 2 + n);
  out.append(nsrid).append(1, '_').append(sdxm).append(1, '_').append(period, n);
}

std::string TaxItemKey(std::string_view nsrid, std::string_view sdxm, std::string_view month, bool yearly) {
  std::string key;
  AppendTaxItemKey(key, nsrid, sdxm, month, yearly);
  return key;
}

TTaxItem::TTaxItem(bool yearly) : BusinessObjectImpl(ClassProps()), yearly_(yearly) {}
KQ_SLOT_POOL_OPERATORS(TTaxItem)

std::string_view TTaxItem::MonthView(char (&buf)[6]) const {
  // A view made from the number points into buf, so buf must outlive it.
  if (sdyf_ < 0) return texts_.View(kSDYFText);
  PutDigits(buf, sdyf_, 6);
  return std::string_view(buf, sizeof buf);
}

// The number loses nothing: "000012" becomes 12, and MonthView pads it back to six digits. Other
// text is only borrowed through stored, so it must live until the caller has put it into texts_.
void TTaxItem::MonthStores(std::string_view text, std::string_view& stored, int32_t& number) const {
  if (SixDigits(text)) {
    int n = 0;
    for (char c : text) n = n * 10 + (c - '0');
    number = n;
    stored = {};
  } else {
    number = -1;
    stored = text;
  }
}

void TTaxItem::SetMonth(std::string_view text) {
  std::string_view stored;
  MonthStores(text, stored, sdyf_);
  // An empty stored also clears an earlier month text, so the number and the text are not held
  // together.
  texts_.Set(kSDYFText, stored);
}

void TTaxItem::StoreRow(const Row& row) {
  if (row.textSet || row.monthSet) {
    std::array<std::string_view, kTextCount> texts;
    // Assign takes all the texts together, so unmarked slots are passed their present value; a
    // textSet of 2 replaces only SDXM.
    for (int i = 0; i < kTextCount; ++i) texts[i] = row.textSet >> i & 1 ? row.texts[i] : texts_.View(i);
    // Comes after the loop because it overwrites the month's slot there, and it sets sdyf_ to
    // match.
    if (row.monthSet) MonthStores(row.month, texts[kSDYFText], sdyf_);
    texts_.Assign(texts);
  }
  for (int i = 0; i < kIntegerCount; ++i)
    if (row.integerSet >> i & 1) this->*IntegerField(i) = row.integers[i];
}

std::string TTaxItem::SDYF() {
  char buf[6];
  return std::string(MonthView(buf));
}

// The month held as a number needs no parsing.
size_t TTaxItem::Period(char (&out)[17]) const {
  // 202302 splits into year 2023 and month 2.
  if (sdyf_ >= 0) return PeriodOf(out, sdyf_ / 100, sdyf_ % 100, yearly_);
  return PeriodText(out, texts_.View(kSDYFText), yearly_);
}

// Same layout as AppendTaxItemKey, but taken from the stored month; a change of layout must be
// made in both and in HasKey.
void TTaxItem::AppendKey(std::string& out) const {
  const std::string_view nsrid = texts_.View(kNSRID);
  const std::string_view sdxm = texts_.View(kSDXM);
  char period[17];
  const size_t n = Period(period);
  out.reserve(out.size() + nsrid.size() + sdxm.size() + 2 + n);
  out.append(nsrid).append(1, '_').append(sdxm).append(1, '_').append(period, n);
}

bool TTaxItem::HasKey(std::string_view key) const {
  const std::string_view nsrid = texts_.View(kNSRID);
  const std::string_view sdxm = texts_.View(kSDXM);
  const size_t head = nsrid.size() + 1 + sdxm.size() + 1;  // "NSRID_SDXM_"
  // With NSRID "A1" and SDXM "B" head is 5, so only keys of 6 or 22 characters can match. This
  // test also keeps the indexing below within the key.
  if (key.size() != head + 1 && key.size() != head + 17) return false;
  if (key.substr(0, nsrid.size()) != nsrid || key[nsrid.size()] != '_' ||
      key.substr(nsrid.size() + 1, sdxm.size()) != sdxm || key[head - 1] != '_')
    return false;
  char period[17];
  const size_t n = Period(period);
  return key.substr(head) == std::string_view(period, n);
}

PropDescriptor TTaxItem::MonthProp(const char* name) {
  PropDescriptor d;
  d.name = name;
  d.kind = PropKind::Text;
  d.typeName = "string";
  d.get = [](const TBusinessObject& o) {
    char buf[6];
    // Copied into a string because buf ends with this call.
    return PropValue(std::string(static_cast<const TTaxItem&>(o).MonthView(buf)));
  };
  d.set = [](TBusinessObject& o, const PropValue& v) { static_cast<TTaxItem&>(o).SetMonth(std::get<std::string>(v)); };
  d.setText = [](TBusinessObject& o, std::string_view v) { static_cast<TTaxItem&>(o).SetMonth(v); };
  return d;
}

const std::vector<TTaxItem::Column>& TTaxItem::Columns() {
  const auto integer = [](const char* name, IntegerSlot slot) {
    return Column{name, {Store::kInteger, static_cast<uint8_t>(slot)}};
  };
  const auto text = [](const char* name, TextSlot slot) {
    return Column{name, {Store::kText, static_cast<uint8_t>(slot)}};
  };
  const auto amount = [](const char* name, AmountSlot slot) {
    return Column{name, {Store::kAmount, static_cast<uint8_t>(slot)}};
  };
  // A column's position here is its property's index after the inherited ones, which StoreOf
  // relies on.
  static const std::vector<Column> columns = {
      integer("KJYWRID", kKJYWRID),
      text("NSRID", kNSRID),
      {"SDYF", {Store::kMonth, 0}},
      text("SDXM", kSDXM),
      amount("SRE", kSRE),
      amount("SRE_JN", kSRE_JN),
      amount("SRE_JW", kSRE_JW),
      amount("JNJZTS", kJNJZTS),
      amount("JWGXTS", kJWGXTS),
      amount("JWGRXJTS", kJWGRXJTS),
      amount("JWPXTS", kJWPXTS),
      amount("QTTS", kQTTS),
      amount("JNGZTS", kJNGZTS),
      amount("JWGZTS", kJWGZTS),
      amount("ZFBT", kZFBT),
      amount("HSBT", kHSBT),
      amount("XYF", kXYF),
      amount("BQF", kBQF),
      amount("CCBT", kCCBT),
      amount("TQF", kTQF),
      amount("YYPXF", kYYPXF),
      amount("ZNJYF", kZNJYF),
      amount("QTFY", kQTFY),
      amount("JNSDJNZF", kJNSDJNZF),
      amount("JNSDJWZF", kJNSDJWZF),
      amount("JWSDJNZF", kJWSDJNZF),
      amount("JWSDJWZF", kJWSDJWZF),
      integer("SKFDFS", kSKFDFS),
      amount("GZFDSE", kGZFDSE),
      amount("GZFDBL", kGZFDBL),
      amount("SQKCXMHJ", kSQKCXMHJ),
      amount("FYKCBZ", kFYKCBZ),
      amount("SJJZE", kSJJZE),
      text("YXLZJZBL", kYXLZJZBL),
      amount("ZYKCJZE", kZYKCJZE),
      amount("WDKJZE", kWDKJZE),
      amount("MSSD", kMSSD),
      amount("YNSSDE", kYNSSDE),
      amount("SL", kSL),
      amount("SSKCS", kSSKCS),
      amount("YNSE", kYNSE),
      amount("SJYNSE", kSJYNSE),
      amount("YZJSE", kYZJSE),
      integer("SYGS", kSYGS),
  };
  return columns;
}

const PropList& TTaxItem::ClassProps() {
  // The inherited properties come first, and each column must add exactly one, or StoreOf would
  // return the wrong slot.
  static const PropList list = BuildProps<TTaxItem>(&TBusinessObject::ClassProps(), [](auto& b) {
    for (const Column& c : Columns()) {
      switch (c.store.kind) {
        case Store::kInteger: b.Int(c.name, IntegerField(c.store.slot)); break;
        case Store::kText: b.Custom(TextSlotProp(c.name, &TTaxItem::texts_, c.store.slot)); break;
        case Store::kMonth: b.Custom(MonthProp(c.name)); break;
        case Store::kAmount: b.Custom(AmountSlotProp(c.name, &TTaxItem::amounts_, c.store.slot)); break;
      }
    }
  });
  return list;
}

const TTaxItem::Store* TTaxItem::StoreOf(int32_t p) {
  // If the base had 2 properties, p = 4 would give own = 2, the SDYF column. An inherited property
  // makes own negative and so returns null.
  const int32_t own = p - TBusinessObject::ClassProps().Count();
  const std::vector<Column>& columns = Columns();
  return own >= 0 && static_cast<size_t>(own) < columns.size() ? &columns[static_cast<size_t>(own)].store : nullptr;
}

}  // namespace kq::host
