// The host's service factory, its list service and the named class list
// (the process-wide service class registry, list 389).
#pragma once

#include <string>

#include "kq/com.h"
#include "kq/host/print_data_set.h"

namespace kq {

struct IDebugger;

// A service class: what the registry holds under a service's key. The factory
// creates an instance with Create (one reference for the caller).
struct ServiceClass {
  const char* className;
  IUnknown* (*Create)();
};

// The two-entry table the host publishes through its window class.
using GetServiceFactoryProc = void (*)(struct IServiceFactory** out);
using UnloadServiceLibraryProc = void (*)();
struct HostEntryTable {
  GetServiceFactoryProc GetServiceFactory;        // entry 0
  UnloadServiceLibraryProc UnloadServiceLibrary;  // entry 1
};
inline constexpr const char* kHostWindowClass = "_com.quorvel.servcie.servicelibraryclass";
constexpr int32_t kServiceRegistryList = 389;

struct INamedClassList : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x3F1C8E20, 0x5B7A, 0x4D0E, {0x8C, 0x11, 0x42, 0x9A, 0x7E, 0x01, 0x22, 0x89}};
  virtual const ServiceClass* GetClass(int32_t index) = 0;                    // 7
  virtual void SetClass(int32_t index, const ServiceClass* cls) = 0;          // 12
  virtual int32_t Add(const std::string& name, const ServiceClass* cls) = 0;  // 15
  virtual int32_t IndexOf(const std::string& name) = 0;                       // 18: exact match, -1 when absent
  virtual void Delete(int32_t index) = 0;                                     // 21
};

struct IListService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x7B0E2A31, 0x9C4D, 0x4E8F, {0xA1, 0x02, 0x5D, 0x6E, 0x7F, 0x80, 0x91, 0xA2}};
  virtual Ref<INamedClassList> GetNamedClassList(int32_t listId) = 0;  // 5
  virtual Ref<INameValueList> NewNameValueList() = 0;                 // 6: empty
};

struct IServiceFactory : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x1E5D7C40, 0x2A3B, 0x4C6D, {0x9E, 0x8F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65}};
  virtual Ref<IListService> GetListService() = 0;                          // 5
  virtual Ref<IDebugger> GetDebugger() = 0;                                // 6
  virtual Ref<IUnknown> FindService(const Guid& iid) = 0;                  // 17: none if absent
  virtual void RegisterService(const Guid& iid, IUnknown* service) = 0;    // 21
  // 30: the host sets *slot to null when the service registered under iid ends.
  virtual void RegisterServiceRef(const Guid& iid, void** slot) = 0;
  virtual bool IsServiceRefRegistered(void** slot) = 0;                    // 32
  // 37: creates the class registered under className; out holds one reference
  // to interface iid. False on failure.
  [[nodiscard]] virtual bool CreateService(const std::string& className, const Guid& iid, void** out) = 0;
  virtual void* GetSharedProc(const std::string& name) = 0;                // 41
};

}  // namespace kq
