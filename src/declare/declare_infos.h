// TJWRYNDSBDeclareInfos: a list of declarations with its four searches.
#pragma once

#include <string>

#include "kq/declare.h"
#include "kq/base/items.h"

namespace kq {

class TJWRYNDSBDeclareInfos : public ItemsImpl<IJWRYNDSBDeclareInfos> {
 public:
  TJWRYNDSBDeclareInfos() = default;

  Ref<IJWRYNDSBDeclareInfo> GetInfo(int32_t index) override;
  void SetInfo(int32_t index, IJWRYNDSBDeclareInfo* info) override;
  int32_t IndexOfWYSBH(const std::string& wysbh) override;
  Ref<IJWRYNDSBDeclareInfo> FindByWYSBH(const std::string& wysbh) override;
  int32_t IndexOfSDYFBBLB(const std::string& sdyf, const std::string& bblb) override;
  Ref<IJWRYNDSBDeclareInfo> FindBySDYFBBLB(const std::string& sdyf, const std::string& bblb) override;

 private:
  // The position of the first record the predicate accepts, or -1.
  template <class P>
  int32_t IndexWhere(P&& accepts);
};

}  // namespace kq
