// IItems: an ordered list of interface references.
#pragma once

#include "kq/com.h"

namespace kq {

enum class ListChange { Added, Extracted, Deleted };

// Called after every insertion, extraction or deletion of an entry.
using ItemsNotify = void (*)(void* context, IUnknown* item, ListChange change);
struct ItemsCallback {
  ItemsNotify fn = nullptr;
  void* context = nullptr;
};

struct IItems : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x0D9245BA, 0xBE8E, 0x4BD3, {0xA6, 0x75, 0x90, 0x62, 0xD9, 0x2C, 0x52, 0x3F}};

  virtual Ref<IUnknown> GetItem(int32_t index) = 0;            // 3: null outside 0..count-1
  virtual int32_t GetCount() = 0;                              // 4
  virtual ItemsCallback GetOnNotify() = 0;                     // 5
  virtual void SetOnNotify(ItemsCallback callback) = 0;        // 6
  virtual void SetItem(int32_t index, IUnknown* item) = 0;     // 7: raises IndexError
  virtual void ReservedOp() = 0;                               // 8: no effect
  virtual void Clear() = 0;                                    // 9
  virtual void Delete(int32_t index) = 0;                      // 10: raises IndexError
  virtual void Exchange(int32_t a, int32_t b) = 0;             // 11: raises IndexError
  virtual int32_t Add(IUnknown* item) = 0;                     // 12: new index
};

}  // namespace kq
