// The bureau's reply files of the payment work, read into plain values: the
// owed-tax detail file of "6043" and the deduction feedback of "6044". Both
// are XML whose document element holds a `yzxxGrid` list; every child of a
// list is taken as an entry and each entry's fields are its child elements,
// matched by name exactly, their text trimmed of surrounding blanks. A
// field that is not there is absent (not empty).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kq/base/status.h"
#include "kq/currency.h"
#include "kq/datetime.h"

namespace kq::pay {

// One entry's fields (the first element of each name).
class XmlFields {
 public:
  void Set(const std::string& name, std::string value) { values_.emplace(name, std::move(value)); }
  // Null when the entry has no such field.
  const std::string* Find(const std::string& name) const;

 private:
  std::map<std::string, std::string> values_;
};

// The owed-tax file: one entry per owed tax item (`yzxxGridlb`).
struct OwedTaxFile {
  std::vector<XmlFields> items;
};

// One voucher entry of the deduction feedback with its tax items
// (`szmxGrid`). `complete` is false when the entry lacks its tax item list,
// a tax item, or the first tax item's voucher serial `yzpzxh`.
struct DeductionEntry {
  XmlFields fields;
  std::vector<XmlFields> taxItems;
  bool complete = false;
};

struct DeductionFeedback {
  std::vector<DeductionEntry> entries;
};

// 2006004 "获取欠税明细信息失败，未找到欠税明细文件！" when the bytes are no XML
// with a document element; 2006005 "处理欠税明细信息出错！具体信息：欠税明细文件非法！"
// when `yzxxGrid` or an entry in it is missing.
[[nodiscard]] Status ReadOwedTaxFile(std::string_view bytes, OwedTaxFile& file);
// 2006006 "获取扣款反馈文件失败！" when the bytes are no XML with a document
// element; 2006005 (as above) when `yzxxGrid` or an entry in it is missing.
[[nodiscard]] Status ReadDeductionFeedback(std::string_view bytes, DeductionFeedback& feedback);

// The bureau's numbers: a decimal text as a double (0 when it is no number),
// a whole number (-1 when it is none), a date (0100-01-01 when it is none).
double DecimalOf(const std::string& text);
int32_t SerialOf(const std::string& text);
DateTime DateOf(const std::string& text);

}  // namespace kq::pay
