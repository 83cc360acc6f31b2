// The two pieces every service of the module shares: the Create function of
// its ServiceClass, and its pair of init and final procedures that enter the
// class in the host's registry and remove it again.
#pragma once

#include <exception>
#include <string>

#include "kq/com.h"
#include "kq/host/service_factory.h"
#include "src/frame/log.h"
#include "src/frame/module_procs.h"
#include "src/frame/services.h"

namespace kq {

// ServiceClass::Create for T, which implements interface I: one reference for
// the caller, or null (logged as "[T.Create]" + the error) when T cannot be
// constructed.
template <class T, class I>
IUnknown* CreateServiceInstance() {
  try {
    Ref<T> obj = MakeRef<T>();
    return static_cast<I*>(obj.Detach());
  } catch (const std::exception& e) {
    LogError("[" + std::string(T::kClassName) + ".Create]" + e.what());
    return nullptr;
  }
}

// Adds the procedures that register and unregister cls under I's identifier
// to the module's init and final lists. Each instantiation has its own two
// procedures, so the lists keep one pair per service.
template <class I, const ServiceClass& cls>
void RegisterServiceProcs() {
  RegisterInitProc([] { RegisterServiceClass(I::IID, &cls); });
  RegisterFinalProc([] { UnregisterServiceClass(I::IID); });
}

}  // namespace kq
