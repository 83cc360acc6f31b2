// Loads the service module the way the host application does: the host runs
// first (the module looks for the host's window class while it
// loads), then dlopen, the five entry points, SetAppHandle, ServicesInit,
// GetServiceClass as often as needed, and at the end ServicesFinal and
// dlclose.
#pragma once

#include <string>

#include "kq/module_exports.h"

namespace kq::host {
class RunningHost;
}

namespace kq::host {

// The module to load: the option when given, else the environment variable
// KQ_MODULE, else builtIn (the path the build made).
std::string ModulePath(const std::string& option, const std::string& builtIn);

class ModuleLoader {
 public:
  // The window handle the host hands to SetAppHandle.
  static constexpr uint32_t kHostWindowHandle = 0x00010001;

  ModuleLoader() = default;
  ~ModuleLoader() { Unload(); }
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // Loads and initialises the module into host, which must outlive the
  // loaded module; false with the reason in error. The parameter text is
  // "SERVICEDLL=<path>;" unless params is given.
  [[nodiscard]] bool Load(RunningHost& host, const std::string& path, std::string& error, const std::string& params = "");
  bool Loaded() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }

  // The module's class registered under key; null with the module's message.
  const ServiceClass* GetServiceClass(const std::string& key, std::string& errMsg);
  // SetServiceFactory with any value (the module ignores it).
  void SetServiceFactory(void* factory);

  // Ends the running services (their caches in the module are cleared),
  // runs ServicesFinal and unloads.
  void Unload();

 private:
  RunningHost* host_ = nullptr;
  void* handle_ = nullptr;
  std::string path_;
  SetAppHandleFn setAppHandle_ = nullptr;
  SetServiceFactoryFn setServiceFactory_ = nullptr;
  ServicesInitFn servicesInit_ = nullptr;
  GetServiceClassFn getServiceClass_ = nullptr;
  ServicesFinalFn servicesFinal_ = nullptr;
};

}  // namespace kq::host
