// The declaration record: its properties, its predicates and status name by
// the four flags, and the searches of its collection.
#include <gtest/gtest.h>

#include "src/declare/clock.h"
#include "src/declare/declare_info.h"
#include "src/declare/declare_infos.h"
#include "tests/declare/declare_fixture.h"

namespace kq::test {
namespace {

using DeclareInfo = DeclareTest;

// Builds a record from its flags alone. ZFBZ has to be passed explicitly: a fresh record holds 0,
// which the status table below reads as a failed invalidation, while -2 stands for none requested.
Ref<TJWRYNDSBDeclareInfo> WithFlags(int sbbz, int sbfkbz, int kkfkbz, int zfbz, int sbfs = 0, int sblx = 0) {
  Ref<TJWRYNDSBDeclareInfo> info = MakeRef<TJWRYNDSBDeclareInfo>();
  info->SBBZ = sbbz;
  info->SBFKBZ = sbfkbz;
  info->KKFKBZ = kkfkbz;
  info->ZFBZ = zfbz;
  info->SBFS = sbfs;
  info->SBLX = sblx;
  return info;
}

TEST_F(DeclareInfo, PropertiesInTableOrderWithTheCategoryNameFromTheDictionary) {
  Ref<TJWRYNDSBDeclareInfo> info = MakeRef<TJWRYNDSBDeclareInfo>();
  const char* names[] = {"KJYWRID", "SDYF",   "KJYF",   "WYSBH",  "BBLB",   "SBLX",   "SBBZ",   "SBCS",
                         "XZCS",    "SBSJ",   "SBFS",   "SBFKBZ", "SBFKSJ", "SBFKXX", "FKFS",   "KKFKBZ",
                         "KKFKXX",  "KKFS",   "MD5BM",  "ZFBZ",   "ZFSJ",   "ZFPCH",  "ZFFKXX", "NSRS",
                         "NSRC",    "SJYNSE", "SJYJSE", "WJSE",   "ZFSRE",  "YBTSE",  "BMBH",   "BBMC"};
  // The count is asserted fatally first, because the loop then reads index 0 to 31 against the
  // names table.
  ASSERT_EQ(info->GetPropCount(), 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(info->GetPropName(i), names[i]);
  // A fresh record holds nothing.
  EXPECT_EQ(info->GetSBCS(), 0);
  EXPECT_EQ(info->GetZFBZ(), 0);
  EXPECT_EQ(info->GetWYSBH(), "");

  // BBMC is not stored on its own: setting BBLB to 2 is enough to change it, and writing BBMC
  // directly leaves it as it was.
  info->SetPropTextByName("BBLB", "2");
  EXPECT_EQ(info->GetBBMC(), "离境清算");
  info->SetPropTextByName("BBMC", "x");  // read-only
  EXPECT_EQ(info->GetPropTextByName("BBMC"), "离境清算");
  // Currency keeps four decimals in an integer, so 12.345 becomes 12.345 * 10000 = 123450 without
  // rounding.
  info->SetPropTextByName("SJYNSE", "12.345");
  EXPECT_EQ(info->GetSJYNSE(), Currency::FromRaw(123450));
  info->SetPropTextByName("SBSJ", "2014-03-05 10:11:12");
  EXPECT_EQ(DateTimeColumn(info->GetSBSJ()), "2014-03-05 10:11:12");
}

// The rows pin the order of the rules. In {2, 4, 1, 1} the failed feedback wins over a deduction
// and an invalidation that both succeeded; in {1, 3, 0, -2} SBBZ 1 wins over the accepted
// feedback. With SBBZ 2 and feedback 3, a ZFBZ of 0 or more decides before KKFKBZ is looked at,
// while -1 and -2 let KKFKBZ choose the name. SBFS matters in the rows without feedback: 1 gives
// the exported name, 0 the sent one. Unknown values such as KKFKBZ 9 or ZFBZ 7 give an empty name.
TEST_F(DeclareInfo, StatusNameTakesTheFirstRuleThatApplies) {
  struct Case {
    int sbbz, sbfkbz, kkfkbz, zfbz, sbfs;
    const char* name;
  } cases[] = {
      {2, 4, 1, 1, 0, "申报失败"},          // feedback failed, whatever else
      {0, 0, 0, -2, 0, "未申报"},           {1, 3, 0, -2, 0, "未申报"},
      {2, 5, 0, -2, 0, "申报处理中"},        {2, 3, 0, -2, 0, "申报成功,未扣款"},
      {2, 3, 1, -1, 0, "申报成功,扣款成功"}, {2, 3, 2, -2, 0, "申报成功,扣款失败"},
      {2, 3, 3, -2, 0, "申报成功,无需扣款"}, {2, 3, 4, -2, 0, "申报成功,扣款已冻结"},
      {2, 3, 5, -2, 0, "申报成功,扣款处理中"}, {2, 3, 9, -2, 0, ""},
      {2, 3, 0, 0, 0, "申报成功,作废失败"},  {2, 3, 0, 1, 0, "申报成功,作废成功"},
      {2, 3, 0, 2, 0, "作废处理中"},         {2, 3, 0, 7, 0, ""},
      {2, 0, 0, -2, 1, "已导出"},            {2, 0, 0, -2, 0, "已申报未反馈"},
      {-1, 0, 0, -2, 0, ""},                 // neither declarable nor "未申报"
      {3, 6, 0, 1, 0, ""},
  };
  // The flags are streamed in table order, so a failing row can be found from the message.
  for (const Case& c : cases)
    EXPECT_EQ(WithFlags(c.sbbz, c.sbfkbz, c.kkfkbz, c.zfbz, c.sbfs)->SBStatusName(), c.name)
        << c.sbbz << " " << c.sbfkbz << " " << c.kkfkbz << " " << c.zfbz << " " << c.sbfs;
}

// Feedback may be fetched in each row with SBBZ 2, even while an invalidation is running (ZFBZ 2),
// but amending and invalidating are then both barred. A completed deduction (KKFKBZ 1) bars
// invalidation only. Withdrawing an amendment needs SBLX 1 and a record not yet sent: SBBZ 1
// allows it, SBBZ -1 does not.
TEST_F(DeclareInfo, PredicatesFollowTheFlags) {
  struct Case {
    int sbbz, sbfkbz, kkfkbz, zfbz, sblx;
    bool declare, feedback, startAmend, revokeAmend, invalidate, invalidating;
  } cases[] = {
      {0, 0, 0, -2, 0, true, false, false, false, false, false},
      {1, 0, 0, -2, 1, true, false, false, true, false, false},
      {-1, 0, 0, -2, 1, false, false, false, false, false, false},
      {2, 5, 0, -2, 0, false, true, false, false, false, false},
      {2, 3, 0, -2, 0, false, true, true, false, true, false},
      {2, 3, 1, -2, 0, false, true, true, false, false, false},  // deducted: no invalidation
      {2, 3, 3, 0, 0, false, true, true, false, true, false},    // invalidation refused: both still allowed
      {2, 3, 0, 2, 0, false, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    // SBFS is passed as 0 only to reach the SBLX parameter behind it.
    Ref<TJWRYNDSBDeclareInfo> info = WithFlags(c.sbbz, c.sbfkbz, c.kkfkbz, c.zfbz, 0, c.sblx);
    SCOPED_TRACE(testing::Message() << c.sbbz << " " << c.sbfkbz << " " << c.kkfkbz << " " << c.zfbz);
    EXPECT_EQ(info->CanDeclare(), c.declare);
    EXPECT_EQ(info->CanFeedback(), c.feedback);
    EXPECT_EQ(info->CanStartAmend(), c.startAmend);
    EXPECT_EQ(info->CanRevokedAmend(), c.revokeAmend);
    EXPECT_EQ(info->CanInvalidDeclare(), c.invalidate);
    EXPECT_EQ(info->IsInvalidIng(), c.invalidating);
  }
  EXPECT_EQ(SBFKBZName(0), "未反馈");
  EXPECT_EQ(SBFKBZName(5), "局端数据处理中");
  EXPECT_EQ(SBFKBZName(6), "申报作废");
  // Codes on either side of 0 to 6 give an empty name instead of failing.
  EXPECT_EQ(SBFKBZName(7), "");
  EXPECT_EQ(SBFKBZName(-1), "");
}

TEST_F(DeclareInfo, SearchesScanFromTheStartAndTheFirstMatchWins) {
  Ref<TJWRYNDSBDeclareInfos> infos = MakeRef<TJWRYNDSBDeclareInfos>();
  // The local Ref ends with each call, so the records live on only through the collection's own
  // references.
  auto add = [&](const char* sdyf, const char* bblb, const char* wysbh) {
    Ref<TJWRYNDSBDeclareInfo> info = MakeRef<TJWRYNDSBDeclareInfo>();
    info->SDYF = sdyf;
    info->BBLB = bblb;
    info->WYSBH = wysbh;
    infos->Add(info.get());
  };
  add("201403", "1", "A");
  add("201403", "2", "B");
  add("201403", "1", "C");
  // Records A and C share month and category; the answer is 0, not 2, because the scan stops at A.
  EXPECT_EQ(infos->IndexOfSDYFBBLB("201403", "1"), 0);
  EXPECT_EQ(infos->IndexOfSDYFBBLB("201403", "2"), 1);
  EXPECT_EQ(infos->IndexOfSDYFBBLB("201404", "1"), -1);
  EXPECT_EQ(infos->IndexOfWYSBH("C"), 2);
  EXPECT_EQ(infos->IndexOfWYSBH("c"), -1);  // case-sensitive
  EXPECT_EQ(infos->FindByWYSBH("B")->GetBBLB(), "2");
  // A failed Find gives a null Ref, where the IndexOf searches give -1.
  EXPECT_FALSE(infos->FindBySDYFBBLB("201312", "1"));
}

}  // namespace
}  // namespace kq::test
