// The host's service factory: the running services by interface identifier,
// the module variables that cache them, creation through the registry, and
// the shared routines.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kq/host/debugger.h"
#include "kq/host/service_factory.h"

namespace kq::host {

class ServiceFactory : public RefCounted<IServiceFactory> {
 public:
  explicit ServiceFactory(Ref<IDebugger> debugger) : debugger_(std::move(debugger)) {}

  Ref<IListService> GetListService() override;
  Ref<IDebugger> GetDebugger() override { return debugger_; }
  Ref<IUnknown> FindService(const Guid& iid) override;
  void RegisterService(const Guid& iid, IUnknown* service) override;
  void RegisterServiceRef(const Guid& iid, void** slot) override;
  bool IsServiceRefRegistered(void** slot) override;
  [[nodiscard]] bool CreateService(const std::string& className, const Guid& iid, void** out) override;
  void* GetSharedProc(const std::string& name) override;

  // Ends the service running under iid: every variable registered for it is
  // set to null, then the factory's reference goes.
  void UnregisterService(const Guid& iid);
  // Ends every running service the same way.
  void EndServices();

 private:
  struct Entry {
    Ref<IUnknown> service;
    std::vector<void**> slots;
  };
  static void ClearSlots(Entry& entry);

  Ref<IDebugger> debugger_;
  std::map<std::string, Entry> services_;  // by the text form of the identifier
};

}  // namespace kq::host
