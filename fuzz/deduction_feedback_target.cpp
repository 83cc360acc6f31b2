// The deduction feedback reader ("6044") over any text: it reads or answers
// one of its two codes, a complete entry has a first tax item with its
// voucher serial, and every field it hands out is trimmed.
#include "fuzz/targets.h"
#include "src/payment/bureau_files.h"

namespace kq::fuzz {
namespace {

// The empty test must come first, since front() and back() are undefined on an empty string. Only
// space, tab, CR and LF count as blanks; other whitespace passes.
bool IsTrimmed(const std::string& value) {
  if (value.empty()) return true;
  for (char blank : {' ', '\t', '\r', '\n'})
    if (value.front() == blank || value.back() == blank) return false;
  return true;
}

std::string Run(std::string_view input) {
  pay::DeductionFeedback feedback;
  const Status read = pay::ReadDeductionFeedback(input, feedback);
  if (!read.ok()) {
    // A failed read ends here either way: the code must be one of these two, and no partly read
    // entries may remain in the output.
    if (read.code() != 2006005 && read.code() != 2006006) return "an unknown code " + std::to_string(read.code());
    return feedback.entries.empty() ? "" : "a feedback that does not read hands out entries";
  }
  if (feedback.entries.empty()) return "a feedback that reads has no entry";
  for (const pay::DeductionEntry& entry : feedback.entries) {
    // The order of the tests matters: front() may be called only once taxItems is known not to be
    // empty. An entry not marked complete may lack both items and serial.
    if (entry.complete && (entry.taxItems.empty() || !entry.taxItems.front().Find("yzpzxh")))
      return "a complete entry without the voucher serial of its first tax item";
    // Find returns a pointer, null for an absent field, so a missing field is no problem here;
    // only a value that is present must be trimmed.
    for (const char* name : {"dzsphm", "kkfhDm", "kkfhmc", "sjse"})
      if (const std::string* v = entry.fields.Find(name); v && !IsTrimmed(*v)) return "an untrimmed field " + Escaped(*v);
    // Unlike the completeness test, this covers the serial of each tax item, not just the first.
    for (const pay::XmlFields& item : entry.taxItems)
      if (const std::string* v = item.Find("yzpzxh"); v && !IsTrimmed(*v)) return "an untrimmed serial " + Escaped(*v);
  }
  return "";
}

std::vector<std::string> Seeds() {
  return {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><kkfk><yzxxGrid><yzxxGridlb><dzsphm>DZ1</dzsphm>"
          "<kkfhDm>000</kkfhDm><kkfhmc>扣款成功</kkfhmc><sjse>12.346</sjse><szmxGrid><szmxGridlb>"
          "<yzpzxh>YZ1</yzpzxh><yzpzmxxh>1</yzpzmxxh><ybtse>12.35</ybtse><sl>3.00</sl></szmxGridlb></szmxGrid>"
          "</yzxxGridlb></yzxxGrid></kkfk>",
          "<kkfk><yzxxGrid><yzxxGridlb><szmxGrid/></yzxxGridlb></yzxxGrid></kkfk>", "<kkfk/>", ""};
}

}  // namespace

const Target kDeductionFeedbackTarget = {"deduction_feedback", &Run, &Seeds,
                                         {"<yzxxGrid>", "</yzxxGrid>", "<yzxxGridlb>", "</yzxxGridlb>", "<szmxGrid>",
                                          "</szmxGrid>", "<szmxGridlb>", "</szmxGridlb>", "<yzpzxh>", "</yzpzxh>",
                                          "<kkfhDm>000</kkfhDm>", "<![CDATA[", "]]>", "&lt;", " "}};

}  // namespace kq::fuzz
