// The owed-tax file reader ("6043") over any text: it reads or answers one
// of its two codes, every field it hands out is trimmed, and the numbers of
// a field are finite.
#include <cmath>

#include "fuzz/targets.h"
#include "src/payment/bureau_files.h"

namespace kq::fuzz {
namespace {

// Answers "" for a good value, else the problem text that Run passes on. An empty value counts as
// trimmed, and returning early keeps front() and back() off an empty string.
std::string Trimmed(const std::string& value) {
  if (value.empty()) return "";
  const char first = value.front(), last = value.back();
  for (char blank : {' ', '\t', '\r', '\n'})
    if (first == blank || last == blank) return "a field is not trimmed: " + Escaped(value);
  return "";
}

std::string Run(std::string_view input) {
  pay::OwedTaxFile file;
  const Status read = pay::ReadOwedTaxFile(input, file);
  // A refused read must give one of the two codes and leave file.items empty, so a caller cannot
  // pick up half a file.
  if (!read.ok()) {
    if (read.code() != 2006004 && read.code() != 2006005) return "an unknown code " + std::to_string(read.code());
    if (!file.items.empty()) return "a file that does not read hands out items";
    return "";
  }
  if (file.items.empty()) return "a file that reads has no item";
  for (const pay::XmlFields& item : file.items)
    for (const char* name : {"wysbh", "yzpzxh", "yzpzmxxh", "ybtse", "sl1", "jkqx", "yjse"})
      if (const std::string* v = item.Find(name)) {
        if (std::string problem = Trimmed(*v); !problem.empty()) return problem;
        // Every listed field goes through all three converters, whatever its name, so number and
        // date parsing also meet text of the wrong kind. The serial and date results are dropped:
        // those calls only have to return.
        if (!std::isfinite(pay::DecimalOf(*v))) return "a number that is not finite";
        (void)pay::SerialOf(*v);
        (void)pay::DateOf(*v);
      }
  return "";
}

// Besides a full file there is a value with blanks around it, a grid with no item and an empty
// input, so mutations also start near the refusals.
std::vector<std::string> Seeds() {
  return {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><qsxx><yzxxGrid><yzxxGridlb><wysbh>SB1</wysbh>"
          "<yzpzxh>YZ1</yzpzxh><yzpzmxxh>1</yzpzmxxh><ybtse>12.346</ybtse><sl1>0.03</sl1>"
          "<skssqq>2014-03-01</skssqq><jkqx>2014-04-15</jkqx><yjse>0</yjse></yzxxGridlb></yzxxGrid></qsxx>",
          "<r><yzxxGrid><yzxxGridlb><wysbh> SB2 </wysbh></yzxxGridlb><other/></yzxxGrid></r>",
          "<r><yzxxGrid/></r>", ""};
}

}  // namespace

const Target kOwedTaxTarget = {"owed_tax", &Run, &Seeds,
                               {"<yzxxGrid>", "</yzxxGrid>", "<yzxxGridlb>", "</yzxxGridlb>", "<wysbh>", "</wysbh>",
                                "<ybtse>", "</ybtse>", "<![CDATA[", "]]>", "&amp;", "&#x0;", "1e999", "-0", " "}};

}  // namespace kq::fuzz
