/*
 * Answers the list's searches with one linear scan that yields a position, which the finders turn
 * into a record; the scan runs upward, so among duplicates the lowest index wins.
 */
#include "src/declare/declare_infos.h"

namespace kq {

using Infos = TJWRYNDSBDeclareInfos;

template <class P>
int32_t Infos::IndexWhere(P&& accepts) {
  for (int32_t i = 0; i < GetCount(); ++i) {
    // An empty slot is passed over, since the predicate takes a reference and cannot be given a
    // null record.
    Ref<IJWRYNDSBDeclareInfo> info = GetInfo(i);
    if (info && accepts(*info)) return i;
  }
  return -1;
}

Ref<IJWRYNDSBDeclareInfo> Infos::GetInfo(int32_t index) { return ItemAs<IJWRYNDSBDeclareInfo>(index); }

void Infos::SetInfo(int32_t index, IJWRYNDSBDeclareInfo* info) { SetItem(index, info); }

int32_t Infos::IndexOfWYSBH(const std::string& wysbh) {
  return IndexWhere([&](IJWRYNDSBDeclareInfo& info) { return info.GetWYSBH() == wysbh; });
}

// A miss hands -1 to GetInfo.
Ref<IJWRYNDSBDeclareInfo> Infos::FindByWYSBH(const std::string& wysbh) { return GetInfo(IndexOfWYSBH(wysbh)); }

int32_t Infos::IndexOfSDYFBBLB(const std::string& sdyf, const std::string& bblb) {
  return IndexWhere([&](IJWRYNDSBDeclareInfo& info) { return info.GetSDYF() == sdyf && info.GetBBLB() == bblb; });
}

Ref<IJWRYNDSBDeclareInfo> Infos::FindBySDYFBBLB(const std::string& sdyf, const std::string& bblb) {
  return GetInfo(IndexOfSDYFBBLB(sdyf, bblb));
}

}  // namespace kq
