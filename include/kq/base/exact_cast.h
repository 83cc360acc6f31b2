// A downcast that is cheap when the object is exactly of the class asked
// for (a comparison of types, no walk of the class tree); any other object
// is asked by dynamic_cast.
#pragma once

#include <typeinfo>

namespace kq {

template <class T, class B>
T* ExactCast(B* object) {
  if (!object) return nullptr;
  if (typeid(*object) == typeid(T)) return static_cast<T*>(object);
  return dynamic_cast<T*>(object);
}

}  // namespace kq
