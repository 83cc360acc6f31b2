// Two small record classes over the business-object base, with one property
// of every kind the base converts.
#pragma once

#include <string>
#include <vector>

#include "kq/base/business_object.h"

namespace kq::test {

// The property list belongs to the class, not to the object: ClassProps is static, so the
// constructor can hand the list to the base before the record's own fields exist.
class TPayRecord : public BusinessObjectImpl<IBusinessObject> {
 public:
  TPayRecord() : BusinessObjectImpl(ClassProps()) {}
  std::string ClassName() const override { return "TPayRecord"; }

  static const PropList& ClassProps() {
    // The function-local static is built on the first call, once even with several threads, and
    // then serves every later record.
    static const PropList list = BuildProps<TPayRecord>(&TBusinessObject::ClassProps(), [](auto& b) {
      b.Int("KJYWRID", &TPayRecord::kjywrid)
          .Int64("XH", &TPayRecord::xh)
          .Text("NSRID", &TPayRecord::nsrid)
          .Amount("SRE", &TPayRecord::sre)
          .Float("SL", &TPayRecord::sl)
          .Date("QSRQ", &TPayRecord::qsrq)
          .Time("SJ", &TPayRecord::sj)
          .DateTime("CJSJ", &TPayRecord::cjsj)
          .Bool("SFSB", &TPayRecord::sfsb)
          .Tristate("ZT", &TPayRecord::zt);
      PropDescriptor jsgs;
      jsgs.name = "JSGS";
      jsgs.kind = PropKind::Enum;
      jsgs.typeName = "TJSGS";
      jsgs.enumNames = {"gsNone", "gsMonthly", "gsBonus"};
      // The field is an int while the value travels as int64_t, so both directions convert by
      // hand. In the setter std::get throws if the value holds another alternative, and the
      // downcast is unchecked: the object must really be a TPayRecord.
      jsgs.get = [](const TBusinessObject& o) { return PropValue(int64_t{static_cast<const TPayRecord&>(o).jsgs}); };
      jsgs.set = [](TBusinessObject& o, const PropValue& v) {
        static_cast<TPayRecord&>(o).jsgs = static_cast<int>(std::get<int64_t>(v));
      };
      b.Custom(jsgs);
      // Has a setter but is not writable: nothing generic may change it.
      PropDescriptor bblb;
      bblb.name = "BBLB";
      bblb.writable = false;
      bblb.get = [](const TBusinessObject& o) { return PropValue(static_cast<const TPayRecord&>(o).bblb); };
      bblb.set = [](TBusinessObject& o, const PropValue& v) {
        static_cast<TPayRecord&>(o).bblb = std::get<std::string>(v);
      };
      b.Custom(bblb);
    });
    return list;
  }

  int32_t kjywrid = 0;
  int64_t xh = 0;
  std::string nsrid;
  Currency sre;
  double sl = 0;
  // This field and the next two share one C++ type; the Date, Time or DateTime call in ClassProps
  // is what tells them apart.
  DateTime qsrq = 0;
  DateTime sj = 0;
  DateTime cjsj = 0;
  bool sfsb = false;
  int32_t zt = 0;
  int jsgs = 0;
  std::string bblb = "1";
};

// Another class sharing some names with TPayRecord, in another order, and
// recording the order in which its properties are written.
class TSummaryRecord : public BusinessObjectImpl<IBusinessObject> {
 public:
  TSummaryRecord() : BusinessObjectImpl(ClassProps()) {}
  std::string ClassName() const override { return "TSummaryRecord"; }

  static const PropList& ClassProps() {
    static const PropList list = BuildProps<TSummaryRecord>(&TBusinessObject::ClassProps(), [](auto& b) {
      // Compared with TPayRecord, nsrid is in lower case here and KJYWRID is text instead of an
      // integer, so matching the two by name meets a difference of case and one of kind.
      b.Custom(Recorded("SFSB", PropKind::Boolean, &TSummaryRecord::sfsb))
          .Custom(Recorded("YNSE", PropKind::Currency, &TSummaryRecord::ynse))
          .Custom(Recorded("SRE", PropKind::Currency, &TSummaryRecord::sre))
          .Custom(Recorded("nsrid", PropKind::Text, &TSummaryRecord::nsrid))
          .Custom(Recorded("KJYWRID", PropKind::Text, &TSummaryRecord::kjywrid));
    });
    return list;
  }

  std::vector<std::string> written;
  PropValue sfsb = int64_t{0};
  PropValue ynse = Currency{};
  PropValue sre = Currency{};
  PropValue nsrid = std::string();
  PropValue kjywrid = std::string();

 private:
  static PropDescriptor Recorded(const char* name, PropKind kind, PropValue TSummaryRecord::*m) {
    PropDescriptor d;
    d.name = name;
    d.kind = kind;
    d.get = [m](const TBusinessObject& o) { return static_cast<const TSummaryRecord&>(o).*m; };
    // The setter stores the value as it comes, without conversion, then appends its own copy of
    // the name. Writing twice records the name twice, while assigning a field directly leaves no
    // trace in written.
    d.set = [m, n = std::string(name)](TBusinessObject& o, const PropValue& v) {
      auto& self = static_cast<TSummaryRecord&>(o);
      self.*m = v;
      self.written.push_back(n);
    };
    return d;
  }
};

}  // namespace kq::test
