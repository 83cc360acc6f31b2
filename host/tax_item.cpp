#include "host/tax_item.h"

#include "kq/base/slot_props.h"
#include "kq/base/month.h"

namespace kq::host {

namespace {

// Writes n as exactly `width` digits.
char* PutDigits(char* out, int n, int width) {
  for (int i = width - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
  return out + width;
}

// Writes the day as yyyyMMdd.
char* PutDay(char* out, int year, int month, int day) {
  return PutDigits(PutDigits(PutDigits(out, year, 4), month, 2), day, 2);
}

// The part of a key after "NSRID_SDXM_": "first_last" (17 characters), or
// "_" when month is no month. Returns its length.
size_t PeriodText(char (&out)[17], std::string_view month, bool yearly) {
  const std::optional<Month> m = Month::ParsePrefix(month);
  if (!m) {
    out[0] = '_';
    return 1;
  }
  const int y = m->year();
  char* p = yearly ? PutDay(out, y, 1, 1) : PutDay(out, y, m->month(), 1);
  *p++ = '_';
  if (yearly) PutDay(p, y, 12, 31);
  else PutDay(p, y, m->month(), m->Days());
  return sizeof out;
}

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

std::string_view TTaxItem::MonthView(char (&buf)[6]) const {
  if (sdyf_ < 0) return texts_.View(kSDYFText);
  PutDigits(buf, sdyf_, 6);
  return std::string_view(buf, sizeof buf);
}

void TTaxItem::SetMonth(std::string_view text) {
  if (SixDigits(text)) {
    int n = 0;
    for (char c : text) n = n * 10 + (c - '0');
    sdyf_ = n;
    texts_.Set(kSDYFText, {});
  } else {
    sdyf_ = -1;
    texts_.Set(kSDYFText, text);
  }
}

std::string TTaxItem::SDYF() {
  char buf[6];
  return std::string(MonthView(buf));
}

void TTaxItem::AppendKey(std::string& out) const {
  char buf[6];
  AppendTaxItemKey(out, texts_.View(kNSRID), texts_.View(kSDXM), MonthView(buf), yearly_);
}

bool TTaxItem::HasKey(std::string_view key) const {
  const std::string_view nsrid = texts_.View(kNSRID);
  const std::string_view sdxm = texts_.View(kSDXM);
  const size_t head = nsrid.size() + 1 + sdxm.size() + 1;  // "NSRID_SDXM_"
  if (key.size() != head + 1 && key.size() != head + 17) return false;
  if (key.substr(0, nsrid.size()) != nsrid || key[nsrid.size()] != '_' ||
      key.substr(nsrid.size() + 1, sdxm.size()) != sdxm || key[head - 1] != '_')
    return false;
  char buf[6];
  char period[17];
  const size_t n = PeriodText(period, MonthView(buf), yearly_);
  return key.substr(head) == std::string_view(period, n);
}

PropDescriptor TTaxItem::MonthProp() {
  PropDescriptor d;
  d.name = "SDYF";
  d.kind = PropKind::Text;
  d.typeName = "string";
  d.get = [](const TBusinessObject& o) {
    char buf[6];
    return PropValue(std::string(static_cast<const TTaxItem&>(o).MonthView(buf)));
  };
  d.set = [](TBusinessObject& o, const PropValue& v) { static_cast<TTaxItem&>(o).SetMonth(std::get<std::string>(v)); };
  d.setText = [](TBusinessObject& o, std::string_view v) { static_cast<TTaxItem&>(o).SetMonth(v); };
  return d;
}

const PropList& TTaxItem::ClassProps() {
  const auto text = [](const char* name, TextSlot slot) { return TextSlotProp(name, &TTaxItem::texts_, slot); };
  const auto amount = [](const char* name, AmountSlot slot) {
    return AmountSlotProp(name, &TTaxItem::amounts_, slot);
  };
  static const PropList list = BuildProps<TTaxItem>(&TBusinessObject::ClassProps(), [&](auto& b) {
    b.Int("KJYWRID", &TTaxItem::kjywrid_)
        .Custom(text("NSRID", kNSRID))
        .Custom(MonthProp())
        .Custom(text("SDXM", kSDXM))
        .Custom(amount("SRE", kSRE))
        .Custom(amount("SRE_JN", kSRE_JN))
        .Custom(amount("SRE_JW", kSRE_JW))
        .Custom(amount("JNJZTS", kJNJZTS))
        .Custom(amount("JWGXTS", kJWGXTS))
        .Custom(amount("JWGRXJTS", kJWGRXJTS))
        .Custom(amount("JWPXTS", kJWPXTS))
        .Custom(amount("QTTS", kQTTS))
        .Custom(amount("JNGZTS", kJNGZTS))
        .Custom(amount("JWGZTS", kJWGZTS))
        .Custom(amount("ZFBT", kZFBT))
        .Custom(amount("HSBT", kHSBT))
        .Custom(amount("XYF", kXYF))
        .Custom(amount("BQF", kBQF))
        .Custom(amount("CCBT", kCCBT))
        .Custom(amount("TQF", kTQF))
        .Custom(amount("YYPXF", kYYPXF))
        .Custom(amount("ZNJYF", kZNJYF))
        .Custom(amount("QTFY", kQTFY))
        .Custom(amount("JNSDJNZF", kJNSDJNZF))
        .Custom(amount("JNSDJWZF", kJNSDJWZF))
        .Custom(amount("JWSDJNZF", kJWSDJNZF))
        .Custom(amount("JWSDJWZF", kJWSDJWZF))
        .Int("SKFDFS", &TTaxItem::skfdfs_)
        .Custom(amount("GZFDSE", kGZFDSE))
        .Custom(amount("GZFDBL", kGZFDBL))
        .Custom(amount("SQKCXMHJ", kSQKCXMHJ))
        .Custom(amount("FYKCBZ", kFYKCBZ))
        .Custom(amount("SJJZE", kSJJZE))
        .Custom(text("YXLZJZBL", kYXLZJZBL))
        .Custom(amount("ZYKCJZE", kZYKCJZE))
        .Custom(amount("WDKJZE", kWDKJZE))
        .Custom(amount("MSSD", kMSSD))
        .Custom(amount("YNSSDE", kYNSSDE))
        .Custom(amount("SL", kSL))
        .Custom(amount("SSKCS", kSSKCS))
        .Custom(amount("YNSE", kYNSE))
        .Custom(amount("SJYNSE", kSJYNSE))
        .Custom(amount("YZJSE", kYZJSE))
        .Int("SYGS", &TTaxItem::sygs_);
  });
  return list;
}

}  // namespace kq::host
