// Properties whose values a record keeps in a compact store (packed texts,
// sparse amounts) under a slot number instead of in members of their own.
#pragma once

#include <string_view>
#include <type_traits>

#include "kq/base/business_object.h"

namespace kq {

// Property `name` of class C: slot `slot` of the store member `store`, which
// offers Get(slot) and Set(slot, T).
template <class T, class C, class Store>
PropDescriptor SlotProp(const char* name, PropKind kind, const char* typeName, Store C::*store, int slot) {
  PropDescriptor d;
  d.name = name;
  d.kind = kind;
  d.typeName = typeName;
  d.get = [store, slot](const TBusinessObject& o) { return PropValue((static_cast<const C&>(o).*store).Get(slot)); };
  d.set = [store, slot](TBusinessObject& o, const PropValue& v) {
    (static_cast<C&>(o).*store).Set(slot, std::get<T>(v));
  };
  if constexpr (std::is_same_v<T, Currency>) {
    d.setAmount = [store, slot](TBusinessObject& o, Currency v) { (static_cast<C&>(o).*store).Set(slot, v); };
    d.getAmount = [store, slot](const TBusinessObject& o) { return (static_cast<const C&>(o).*store).Get(slot); };
  } else {
    d.setText = [store, slot](TBusinessObject& o, std::string_view v) { (static_cast<C&>(o).*store).Set(slot, v); };
  }
  return d;
}

template <class C, class Store>
PropDescriptor TextSlotProp(const char* name, Store C::*store, int slot) {
  return SlotProp<std::string>(name, PropKind::Text, "string", store, slot);
}

template <class C, class Store>
PropDescriptor AmountSlotProp(const char* name, Store C::*store, int slot) {
  return SlotProp<Currency>(name, PropKind::Currency, "Currency", store, slot);
}

}  // namespace kq
