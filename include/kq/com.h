// The interface root shared by the module and its host.
//
// Every interface is an abstract class without data and without a virtual
// destructor that derives from IUnknown. Its operations are declared in slot
// order, so the vtable order is the contract. Lifetime is by reference count;
// Ref<T> holds one reference. Objects are made only through MakeRef<T>().
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

namespace kq {

struct Guid {
  uint32_t d1;
  uint16_t d2;
  uint16_t d3;
  uint8_t d4[8];

  friend constexpr bool operator==(const Guid& a, const Guid& b) {
    if (a.d1 != b.d1 || a.d2 != b.d2 || a.d3 != b.d3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.d4[i] != b.d4[i]) return false;
    return true;
  }
};

// The standard text form: braces, upper-case hexadecimal, groups 8-4-4-4-12.
inline std::string GuidToString(const Guid& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                g.d1, g.d2, g.d3, g.d4[0], g.d4[1], g.d4[2], g.d4[3], g.d4[4],
                g.d4[5], g.d4[6], g.d4[7]);
  return buf;
}

using HResult = int32_t;
constexpr HResult kOk = 0;
constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);

struct IUnknown {
  static constexpr Guid IID = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HResult QueryInterface(const Guid& iid, void** out) = 0;  // 0
  virtual int32_t AddRef() = 0;                                     // 1
  virtual int32_t Release() = 0;                                    // 2
};

// Intrusive smart pointer over an interface (or an implementing class).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) { if (p_) p_->AddRef(); }
  Ref(const Ref& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.get()) { if (p_) p_->AddRef(); }
  ~Ref() { if (p_) p_->Release(); }

  Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

  // Takes over a reference that the caller already owns.
  static Ref Adopt(T* p) { Ref r; r.p_ = p; return r; }
  // Gives up the reference without releasing it.
  T* Detach() { T* p = p_; p_ = nullptr; return p; }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// Asks an object for interface I; empty when it does not answer it.
template <class I, class U>
Ref<I> QueryRef(U* obj) {
  if (!obj) return {};
  void* out = nullptr;
  if (obj->QueryInterface(I::IID, &out) != kOk || !out) return {};
  return Ref<I>::Adopt(static_cast<I*>(out));
}
template <class I, class U>
Ref<I> QueryRef(const Ref<U>& obj) { return QueryRef<I>(obj.get()); }

// Whether interface I, or one of its ancestors (through I::Base), has iid.
template <class I>
constexpr bool InterfaceChainHas(const Guid& iid) {
  if (iid == I::IID) return true;
  if constexpr (std::is_same_v<I, IUnknown>) {
    return false;
  } else {
    return InterfaceChainHas<typename I::Base>(iid);
  }
}

// Reference counting and QueryInterface for a class implementing one chain of
// interfaces, topped by I. The count starts at 1 while the object is being
// constructed; MakeRef drops that construction reference once it holds its own.
template <class I>
class RefCounted : public I {
 public:
  HResult QueryInterface(const Guid& iid, void** out) override {
    if (!out) return kNoInterface;
    if (InterfaceChainHas<I>(iid)) {
      *out = static_cast<I*>(this);
      AddRef();
      return kOk;
    }
    *out = nullptr;
    return kNoInterface;
  }
  int32_t AddRef() override { return ++refCount_; }
  int32_t Release() override {
    int32_t n = --refCount_;
    if (n == 0) DeleteSelf();
    return n;
  }
  int32_t RefCount() const { return refCount_.load(); }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;
  virtual void DeleteSelf() { delete this; }

 private:
  template <class T, class... A>
  friend Ref<T> MakeRef(A&&... args);
  std::atomic<int32_t> refCount_{1};
};

// The one way to create a reference-counted object.
template <class T, class... A>
Ref<T> MakeRef(A&&... args) {
  T* p = new T(std::forward<A>(args)...);
  return Ref<T>::Adopt(p);  // the construction reference becomes the Ref's
}

}  // namespace kq
