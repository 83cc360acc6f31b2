/*
 * Keeps the running services in a map by identifier text, each entry holding one reference and the
 * addresses of outside pointers that cache the service. Ending a service takes its entry out of
 * the map, nulls those pointers and only then drops the reference. Creating by class name goes
 * through the registry and leaves the map alone.
 */
#include "host/service_factory.h"

#include <algorithm>

#include "host/error_info.h"
#include "host/list_service.h"

namespace kq::host {

Ref<IListService> ServiceFactory::GetListService() { return Ref<IListService>(&ProcessListService()); }

Ref<IUnknown> ServiceFactory::FindService(const Guid& iid) {
  auto it = services_.find(GuidToString(iid));
  return it == services_.end() ? Ref<IUnknown>() : it->second.service;
}

void ServiceFactory::RegisterService(const Guid& iid, IUnknown* service) {
  services_[GuidToString(iid)].service = Ref<IUnknown>(service);
}

void ServiceFactory::RegisterServiceRef(const Guid& iid, void** slot) {
  if (!slot) return;
  // The entry is made here when no service runs under iid yet, so a slot may be registered first;
  // FindService then returns a null reference.
  std::vector<void**>& slots = services_[GuidToString(iid)].slots;
  if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
}

bool ServiceFactory::IsServiceRefRegistered(void** slot) {
  for (auto& [key, entry] : services_)
    if (std::find(entry.slots.begin(), entry.slots.end(), slot) != entry.slots.end()) return true;
  return false;
}

bool ServiceFactory::CreateService(const std::string& className, const Guid& iid, void** out) {
  if (!out) return false;
  *out = nullptr;
  NamedClassList& registry = ServiceRegistry();
  const ServiceClass* cls = registry.GetClass(registry.IndexOf(className));
  if (!cls || !cls->Create) return false;
  IUnknown* instance = cls->Create();
  if (!instance) return false;
  HResult hr = instance->QueryInterface(iid, out);
  // Drops the reference that came with Create; after a successful QueryInterface the caller holds
  // its own through *out.
  instance->Release();
  if (hr != kOk || !*out) {
    *out = nullptr;
    return false;
  }
  return true;
}

void* ServiceFactory::GetSharedProc(const std::string& name) {
  if (name == "NewErrorInfo") {
    // The typed variable lets the compiler check the routine's signature before the cast to void*
    // hides it.
    NewErrorInfoProc proc = &NewErrorInfo;
    return reinterpret_cast<void*>(proc);
  }
  return nullptr;
}

void ServiceFactory::ClearSlots(Entry& entry) {
  // The factory writes through each address, so a registered variable must live until its service
  // has ended.
  for (void** slot : entry.slots) *slot = nullptr;
  entry.slots.clear();
}

void ServiceFactory::UnregisterService(const Guid& iid) {
  auto it = services_.find(GuidToString(iid));
  if (it == services_.end()) return;
  Entry entry = std::move(it->second);
  services_.erase(it);
  ClearSlots(entry);
  // entry.service is released here, after the caches are cleared: a service
  // that reaches the factory while it ends finds itself gone.
}

void ServiceFactory::EndServices() {
  // A service that ends may start another on its way out; a few rounds end
  // those too.
  for (int round = 0; round < 8 && !services_.empty(); ++round) {
    // Declared inside the loop, so each round's services are released at its end, after the slots
    // of all of them are null.
    std::map<std::string, Entry> ending;
    ending.swap(services_);
    for (auto& [key, entry] : ending) ClearSlots(entry);
  }
}

}  // namespace kq::host
