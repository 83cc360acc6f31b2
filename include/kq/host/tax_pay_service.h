// ITaxPayG3Manager: the host's generic payment service, with its payment
// objects: the batch list and batch item (one batch pays one accepted
// declaration), the levy item list and levy item, the payment query
// condition and the payer record. The payment manager's interface repeats
// the service's operations in the same order; it asks the service (or a
// list) for every payment object and reads and writes their values by
// property name, as the tables' column names:
//   batch item  WYSBH, YZPZXH, SDYF, BBLB, DZSPHM, KKFHDM, KKFHMC (text),
//               JKQX, JKRQ (dates), JKXX, SFXYH (text), SJYNSE, SJYJSE,
//               YBTSEHJ, YJSEHJ (amounts), KKFKBZ, KKFKTBBZ (integers)
//   levy item   WYSBH, YZPZXH (text), YZPZMXXH (integer), YBTSE, SJSE, SL
//               (amounts), SKGKDM, ZSSWJGDM, ZSXMDM, ZSXMMC, ZSPMDM, ZSPMMC
//               (text), SKSSQ_Q, SKSSQ_Z, JKQX (dates)
//   condition   KKFKBZ (integer, negative: any), SDYF_Q, SDYF_Z (text, empty:
//               no bound), JKRQ_Q, JKRQ_Z (dates, 0100-01-01: no bound)
//   payer       DJXH, SFXYH, ZGSWJGDM (text)
#pragma once

#include <string>

#include "kq/business_object.h"
#include "kq/currency.h"
#include "kq/datetime.h"
#include "kq/error_info.h"
#include "kq/items.h"

namespace kq {

// The date that stands for "no bound" in a condition and for a text that is
// no date in the bureau's files: 0100-01-01.
constexpr DateTime kPayNoDate = -657434.0;

struct ITaxPayG3ZSPMItem : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x4948138D, 0x505E, 0x4EEC, {0xBA, 0x8C, 0x91, 0x80, 0xEA, 0x32, 0x9B, 0x50}};
};

// A batch's levy items, one per tax item the bureau levies.
struct ITaxPayG3ZSPMItems : IItems {
  using Base = IItems;
  static constexpr Guid IID = {0x4948138C, 0x505E, 0x4EEC, {0xBA, 0x8C, 0x91, 0x80, 0xEA, 0x32, 0x9B, 0x50}};
  virtual Ref<ITaxPayG3ZSPMItem> Item(int32_t index) = 0;  // 13: null outside 0..count-1
  virtual Ref<ITaxPayG3ZSPMItem> NewItem() = 0;            // 14: not yet in the list
  virtual Ref<ITaxPayG3ZSPMItem> AddNew() = 0;             // 15: already appended
  virtual int32_t IndexOfYZPZMXXH(int32_t yzpzmxxh) = 0;   // 16: -1 when none
};

struct ITaxPayG3PCItem : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0xEC7235D6, 0x90A7, 0x49B4, {0xA0, 0x32, 0xA6, 0x4B, 0x94, 0x0D, 0xD2, 0x1D}};
  // 19: the batch's own levy item list (never null; the batch keeps it).
  virtual Ref<ITaxPayG3ZSPMItems> ZSPMItems() = 0;
  // 20: the display text of a deduction feedback flag ("未扣款", "扣款成功",
  // ...; data/dicts/kkfkbz.csv), the number itself for a flag without one.
  virtual std::string KKFKBZName(int32_t flag) = 0;
};

struct ITaxPayG3PCItems : IItems {
  using Base = IItems;
  static constexpr Guid IID = {0xEC7235D5, 0x90A7, 0x49B4, {0xA0, 0x32, 0xA6, 0x4B, 0x94, 0x0D, 0xD2, 0x1D}};
  virtual Ref<ITaxPayG3PCItem> Item(int32_t index) = 0;              // 13: null outside 0..count-1
  virtual Ref<ITaxPayG3PCItem> NewItem() = 0;                        // 14: not yet in the list
  virtual int32_t IndexOfWYSBH(const std::string& wysbh) = 0;        // 15: -1 when none
  virtual int32_t IndexOfYZPZXH(const std::string& yzpzxh) = 0;      // 16: -1 when none
};

// The payment query condition (values above).
struct ITaxPayG3Condition : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x3C1F6B20, 0x5A7D, 0x4C2E, {0x9B, 0x11, 0x70, 0x2D, 0x4E, 0x8A, 0x61, 0x05}};
};

// The payer of a payment request (values above).
struct ITaxPayG3Payer : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x3C1F6B21, 0x5A7D, 0x4C2E, {0x9B, 0x11, 0x70, 0x2D, 0x4E, 0x8A, 0x61, 0x05}};
};

struct ITaxPayG3Manager : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0xAC8AA490, 0x78C3, 0x457F, {0xAE, 0x75, 0x09, 0xC6, 0x47, 0xDC, 0x00, 0x62}};
  // 1: the code and message of the last operation that failed.
  virtual Ref<IErrorInfo> LastError() = 0;
  // 3: the tax still to pay over the batches (each batch's SJYNSE less its
  // SJYJSE, never below 0) into owed; -1 for no list.
  [[nodiscard]] virtual int32_t ServiceOperation1(ITaxPayG3PCItems* batches, Currency& owed) = 0;
  // 4: appends to into the batches of the list whose KKFKBZ is flag (every
  // batch for a negative flag) and answers how many; -1 for no list.
  [[nodiscard]] virtual int32_t ServiceOperation2(ITaxPayG3PCItems* batches, int32_t flag,
                                                  ITaxPayG3PCItems* into) = 0;
  // 10: a new query condition without bounds (KKFKBZ -1).
  virtual Ref<ITaxPayG3Condition> CreateServiceObject1() = 0;
  // 11: a new payer record filled from the current agent: DJXH and
  // ZGSWJGDM of the agent, SFXYH of the setting "SFXYH".
  virtual Ref<ITaxPayG3Payer> CreateServiceObject2() = 0;
  // 12: a new empty batch list.
  virtual Ref<ITaxPayG3PCItems> CreatePCItems() = 0;
};

}  // namespace kq
