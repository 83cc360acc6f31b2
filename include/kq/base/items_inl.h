/*
 * Accepts an index from 0 to GetCount() - 1 and throws IndexError otherwise, so an empty list
 * rejects every index.
 */
#pragma once

#include "kq/base/format.h"
#include "kq/errors.h"

#pragma GCC visibility push(default)

namespace kq {

template <class I>
void ItemsImpl<I>::CheckIndex(int32_t index) {
  if (index < 0 || index >= GetCount()) throw IndexError(Format("List index out of bounds (%d)", index));
}

}  // namespace kq

#pragma GCC visibility pop
