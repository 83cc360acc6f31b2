// The amounts of a detail row, in property order: a slot number for each in
// the row's compact store, and DetailAmounts, one member each, the full set
// the tax formulas work on.
#pragma once

#include <iterator>

#include "kq/currency.h"

namespace kq {

// X(name) for each amount of a detail row, in property order.
#define KQ_DETAIL_AMOUNTS(X)                                                                               \
  X(JNJZTS) X(JWGXTS) X(JWGRXJTS) X(JWPXTS) X(QTTS) X(JNGZTS) X(JWGZTS) X(JNSD) X(JWSD) X(ZFBT) X(HSBT)      \
  X(XYF) X(BQF) X(CCBT) X(TQF) X(YYPXF) X(ZNJYFBT) X(QTFY) X(JNSDJNZF) X(JNSDJWZF) X(JWSDJNZF) X(JWSDJWZF) \
  X(MSSD) X(GZFDSE) X(GZFDBL) X(SRE_CJ) X(SRE) X(SQKCXMHJ) X(FYKCBZ) X(SJJZE) X(ZYKCJZE) X(WDKJZE)          \
  X(YNSSDE) X(SL) X(SSKCS) X(MSXMHJ) X(YNSE) X(YKJSE) X(YZJSE) X(YBTSE)

enum DetailAmountSlot {
#define KQ_SLOT(name) k##name,
  KQ_DETAIL_AMOUNTS(KQ_SLOT)
#undef KQ_SLOT
  kDetailAmountCount
};

struct DetailAmounts {
#define KQ_MEMBER(name) Currency name;
  KQ_DETAIL_AMOUNTS(KQ_MEMBER)
#undef KQ_MEMBER

  // The member of each slot.
  static constexpr Currency DetailAmounts::*kMembers[] = {
#define KQ_POINTER(name) &DetailAmounts::name,
      KQ_DETAIL_AMOUNTS(KQ_POINTER)
#undef KQ_POINTER
  };
};
static_assert(std::size(DetailAmounts::kMembers) == kDetailAmountCount);

}  // namespace kq
