/*
 * Holds one declaration record: its property list, the tests for which actions its state permits,
 * and its status text. The tests and the text are worked out from the flags on each call, so they
 * follow every change of SBBZ, SBFKBZ, KKFKBZ and ZFBZ at once.
 */
#include "src/declare/declare_info.h"

#include "src/frame/services.h"

namespace kq {

namespace {

using Info = TJWRYNDSBDeclareInfo;

// "0 or 1" compared as unsigned: negative flags are neither.
bool ZeroOrOne(int32_t flag) { return static_cast<uint32_t>(flag) <= 1; }

// The two states SBStatusName words as "未扣款" and "无需扣款"; a deduction made, failed, frozen or under
// way rules invalidation out.
bool DeductionAllowsInvalidation(int32_t kkfkbz) { return kkfkbz == 0 || kkfkbz == 3; }

}  // namespace

Info::TJWRYNDSBDeclareInfo() : BusinessObjectImpl(ClassProps()) {}

const PropList& Info::ClassProps() {
  // Built once and shared by all records, on top of the base class's list. BBMC is bound to a
  // getter, the others to fields.
  static const PropList list = BuildProps<Info>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KJYWRID", &Info::KJYWRID)
        .Text("SDYF", &Info::SDYF)
        .Text("KJYF", &Info::KJYF)
        .Text("WYSBH", &Info::WYSBH)
        .Text("BBLB", &Info::BBLB)
        .Int("SBLX", &Info::SBLX)
        .Int("SBBZ", &Info::SBBZ)
        .Int("SBCS", &Info::SBCS)
        .Int("XZCS", &Info::XZCS)
        .DateTime("SBSJ", &Info::SBSJ)
        .Int("SBFS", &Info::SBFS)
        .Int("SBFKBZ", &Info::SBFKBZ)
        .DateTime("SBFKSJ", &Info::SBFKSJ)
        .Text("SBFKXX", &Info::SBFKXX)
        .Int("FKFS", &Info::FKFS)
        .Int("KKFKBZ", &Info::KKFKBZ)
        .Text("KKFKXX", &Info::KKFKXX)
        .Int("KKFS", &Info::KKFS)
        .Text("MD5BM", &Info::MD5BM)
        .Int("ZFBZ", &Info::ZFBZ)
        .DateTime("ZFSJ", &Info::ZFSJ)
        .Text("ZFPCH", &Info::ZFPCH)
        .Text("ZFFKXX", &Info::ZFFKXX)
        .Int("NSRS", &Info::NSRS)
        .Int("NSRC", &Info::NSRC)
        .Amount("SJYNSE", &Info::SJYNSE)
        .Amount("SJYJSE", &Info::SJYJSE)
        .Amount("WJSE", &Info::WJSE)
        .Amount("ZFSRE", &Info::ZFSRE)
        .Amount("YBTSE", &Info::YBTSE)
        .Text("BMBH", &Info::BMBH)
        .ReadOnly("BBMC", PropKind::Text, "string", &Info::BBMC);
  });
  return list;
}

// Looked up from BBLB at each read, so it is never stale; empty when there is no dictionary.
std::string Info::BBMC() const {
  Ref<IBBLBCodeDict> dict = BBLBDict();
  return dict ? dict->CodeToName(BBLB) : std::string();
}

// LockSBB sets SBBZ to 2 and so ends this state; MarkNotSent sets it back to 1.
bool Info::CanDeclare() { return ZeroOrOne(SBBZ); }

bool Info::CanFeedback() { return SBBZ == 2; }

bool Info::CanStartAmend() { return SBFKBZ == 3 && ZFBZ != 2; }

bool Info::CanRevokedAmend() { return SBLX == 1 && ZeroOrOne(SBBZ); }

// Differs from IsInvalidIng only in the ZFBZ test, so the two are never true together.
bool Info::CanInvalidDeclare() { return SBFKBZ == 3 && DeductionAllowsInvalidation(KKFKBZ) && ZFBZ != 2; }

bool Info::IsInvalidIng() { return SBFKBZ == 3 && DeductionAllowsInvalidation(KKFKBZ) && ZFBZ == 2; }

// The order of the tests matters: a record with SBFKBZ 4 reads "申报失败" even when SBBZ is 0 or 1.
// Combinations no test covers give an empty text.
std::string Info::SBStatusName() {
  if (SBFKBZ == 4) return "申报失败";
  if (ZeroOrOne(SBBZ)) return "未申报";
  if (SBFKBZ == 5) return "申报处理中";
  if (SBFKBZ == 3 && (ZFBZ == -2 || ZFBZ == -1)) {
    switch (KKFKBZ) {
      case 0: return "申报成功,未扣款";
      case 1: return "申报成功,扣款成功";
      case 2: return "申报成功,扣款失败";
      case 3: return "申报成功,无需扣款";
      case 4: return "申报成功,扣款已冻结";
      case 5: return "申报成功,扣款处理中";
      default: return "";
    }
  }
  // ZFBZ is now neither -2 nor -1, so the invalidation outcome replaces the deduction text: SBFKBZ
  // 3 with ZFBZ 2 reads "作废处理中" whatever KKFKBZ holds.
  if (SBFKBZ == 3) {
    switch (ZFBZ) {
      case 0: return "申报成功,作废失败";
      case 1: return "申报成功,作废成功";
      case 2: return "作废处理中";
      default: return "";
    }
  }
  if (SBFKBZ == 0 && SBBZ == 2) return SBFS == 1 ? "已导出" : "已申报未反馈";
  return "";
}

// The flag is the index into the names, so the upper bound 6 must move with the table's length;
// values outside it give an empty text.
std::string SBFKBZName(int32_t sbfkbz) {
  static const char* const kNames[] = {"未反馈", "接收成功", "接收失败", "申报成功", "申报失败", "局端数据处理中", "申报作废"};
  return sbfkbz >= 0 && sbfkbz <= 6 ? kNames[sbfkbz] : "";
}

}  // namespace kq
