// TJWRYNDSBDeclareInfo: one declaration (a row of JWRYNDSBSBB) with the
// predicates and the status name its four flags give.
#pragma once

#include <string>

#include "kq/declare.h"
#include "kq/base/business_object.h"
#include "src/records/record_accessors.h"

namespace kq {

class TJWRYNDSBDeclareInfo : public BusinessObjectImpl<IJWRYNDSBDeclareInfo> {
 public:
  // Every field 0, empty or the zero date: the register's NewDeclareInfo
  // sets the starting values.
  TJWRYNDSBDeclareInfo();

  static const PropList& ClassProps();
  std::string ClassName() const override { return "TJWRYNDSBDeclareInfo"; }

  KQ_VALUE_FIELD(int32_t, KJYWRID)
  KQ_TEXT_FIELD(SDYF)
  KQ_TEXT_FIELD(KJYF)
  KQ_TEXT_FIELD(WYSBH)
  KQ_TEXT_FIELD(BBLB)
  KQ_VALUE_FIELD(int32_t, SBLX)
  KQ_VALUE_FIELD(int32_t, SBBZ)
  KQ_VALUE_FIELD(int32_t, SBCS)
  KQ_VALUE_FIELD(int32_t, XZCS)
  KQ_VALUE_FIELD(DateTime, SBSJ)
  KQ_VALUE_FIELD(int32_t, SBFS)
  KQ_VALUE_FIELD(int32_t, SBFKBZ)
  KQ_VALUE_FIELD(DateTime, SBFKSJ)
  KQ_TEXT_FIELD(SBFKXX)
  KQ_VALUE_FIELD(int32_t, FKFS)
  KQ_VALUE_FIELD(int32_t, KKFKBZ)
  KQ_TEXT_FIELD(KKFKXX)
  KQ_VALUE_FIELD(int32_t, KKFS)
  KQ_TEXT_FIELD(MD5BM)
  KQ_VALUE_FIELD(int32_t, ZFBZ)
  KQ_VALUE_FIELD(DateTime, ZFSJ)
  KQ_TEXT_FIELD(ZFPCH)
  KQ_TEXT_FIELD(ZFFKXX)
  KQ_VALUE_FIELD(int32_t, NSRS)
  KQ_VALUE_FIELD(int32_t, NSRC)
  KQ_VALUE_FIELD(Currency, SJYNSE)
  KQ_VALUE_FIELD(Currency, SJYJSE)
  KQ_VALUE_FIELD(Currency, WJSE)
  KQ_VALUE_FIELD(Currency, ZFSRE)
  KQ_VALUE_FIELD(Currency, YBTSE)
  KQ_TEXT_FIELD(BMBH)
  std::string GetBBMC() override { return BBMC(); }

  bool CanDeclare() override;
  bool CanFeedback() override;
  bool CanStartAmend() override;
  bool CanRevokedAmend() override;
  bool CanInvalidDeclare() override;
  bool IsInvalidIng() override;
  std::string SBStatusName() override;

  // The category's name from the host's dictionary (empty without one).
  std::string BBMC() const;

  int32_t KJYWRID = 0;
  std::string SDYF;
  std::string KJYF;
  std::string WYSBH;
  std::string BBLB;
  int32_t SBLX = 0;
  int32_t SBBZ = 0;
  int32_t SBCS = 0;
  int32_t XZCS = 0;
  DateTime SBSJ = 0;
  int32_t SBFS = 0;
  int32_t SBFKBZ = 0;
  DateTime SBFKSJ = 0;
  std::string SBFKXX;
  int32_t FKFS = 0;
  int32_t KKFKBZ = 0;
  std::string KKFKXX;
  int32_t KKFS = 0;
  std::string MD5BM;
  int32_t ZFBZ = 0;
  DateTime ZFSJ = 0;
  std::string ZFPCH;
  std::string ZFFKXX;
  int32_t NSRS = 0;
  int32_t NSRC = 0;
  Currency SJYNSE{};
  Currency SJYJSE{};
  Currency WJSE{};
  Currency ZFSRE{};
  Currency YBTSE{};
  std::string BMBH;
};

// The name of a declaration feedback flag ("未反馈" ... "申报作废"); empty
// for any other value.
std::string SBFKBZName(int32_t sbfkbz);

}  // namespace kq
