/*
 * Checks a list index: 0 to GetCount() - 1 passes, so an empty list refuses every index.
 */
#pragma once

#include "kq/errors.h"
#include "src/frame/format.h"

namespace kq {

template <class I>
void ItemsImpl<I>::CheckIndex(int32_t index) {
  if (index < 0 || index >= GetCount()) throw IndexError(Format("List index out of bounds (%d)", index));
}

}  // namespace kq
