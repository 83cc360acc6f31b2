// TJWRYNDSBQueryCondition: the filter with which the host asks for summaries.
#pragma once

#include <string>

#include "kq/base/business_object.h"
#include "kq/records.h"
#include "src/records/record_accessors.h"

namespace kq {

class TJWRYNDSBQueryCondition : public BusinessObjectImpl<IJWRYNDSBQueryCondition> {
 public:
  TJWRYNDSBQueryCondition() : BusinessObjectImpl(ClassProps()) {}

  static const PropList& ClassProps();
  std::string ClassName() const override { return "TJWRYNDSBQueryCondition"; }

  KQ_TEXT_FIELD(BBLB)
  KQ_TEXT_FIELD(XM)
  KQ_TEXT_FIELD(ZZLX)
  KQ_TEXT_FIELD(ZZHM)
  KQ_TEXT_FIELD(GJ)
  KQ_TEXT_FIELD(QSRQ)
  KQ_TEXT_FIELD(ZZRQ)
  void ClearAll() override;

  // An empty text is no restriction.
  std::string BBLB;  // report category
  std::string XM;    // part of the person's name
  std::string ZZLX;  // identity document type
  std::string ZZHM;  // part of the identity document number
  std::string GJ;    // country
  std::string QSRQ;  // first declaration month "yyyymm"
  std::string ZZRQ;  // last declaration month "yyyymm"
};

}  // namespace kq
