/*
 * Publishes the filter texts by property name through one list, built on first use and shared by
 * the conditions.
 */
#include "src/records/query_condition.h"

namespace kq {

using Condition = TJWRYNDSBQueryCondition;

const PropList& Condition::ClassProps() {
  static const PropList list = BuildProps<Condition>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Text("BBLB", &Condition::BBLB)
        .Text("XM", &Condition::XM)
        .Text("ZZLX", &Condition::ZZLX)
        .Text("ZZHM", &Condition::ZZHM)
        .Text("GJ", &Condition::GJ)
        .Text("QSRQ", &Condition::QSRQ)
        .Text("ZZRQ", &Condition::ZZRQ);
  });
  return list;
}

void Condition::ClearAll() {
  // A new filter text belongs here too, or it would survive the clearing and go on restricting.
  for (std::string* text : {&BBLB, &XM, &ZZLX, &ZZHM, &GJ, &QSRQ, &ZZRQ}) text->clear();
}

}  // namespace kq
