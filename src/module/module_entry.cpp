/*
 * Carries out the work behind the module's entry points on one shared ModuleState. ModuleLoad
 * creates that state and binds the host; ModuleServicesInit stores the library path before the
 * init procedures run, so they can already read it; ModuleGetServiceClass looks classes up in the
 * registry. ModuleUnload puts the handle back and empties what the earlier calls filled.
 */
#include "src/module/module_entry.h"

#include <exception>

#include "kq/base/format.h"
#include "platform/application.h"
#include "src/frame/module_procs.h"
#include "src/frame/services.h"

namespace kq {
namespace {

struct ModuleState {
  uint32_t savedAppHandle = 0;
  std::string serviceLibraryPath;
  std::string moduleDirectory;
};

// Created on first use (the module's load-time registrations), so it is still
// there when the unload code runs.
ModuleState& State() {
  static ModuleState state;
  return state;
}

}  // namespace

std::string GetParamValue(const std::string& params, const std::string& key) {
  if (key.empty()) return {};
  // For "A=1;SERVICEDLL=/x/m.so" and the key SERVICEDLL, p is 4 and start is 15, just past the
  // "=".
  const size_t p = params.find(key + "=");
  if (p == std::string::npos) return {};
  const size_t start = p + key.size() + 1;
  const size_t end = params.find(';', start);
  return params.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

const std::string& ServiceLibraryPath() { return State().serviceLibraryPath; }
const std::string& ModuleDirectory() { return State().moduleDirectory; }

void ModuleLoad() {
  State();
  RebindHost();
}

void ModuleSetAppHandle(uint32_t handle) {
  State().savedAppHandle = platform::GetAppHandle();
  platform::SetAppHandle(handle);
}

void ModuleServicesInit(const std::string& params) {
  ModuleState& s = State();
  // The parameters arrive as UTF-8 and stay so: the path is used as given.
  try {
    s.serviceLibraryPath = GetParamValue(params, "SERVICEDLL");
    const size_t sep = s.serviceLibraryPath.find_last_of("/\\");
    // sep + 1 keeps the separator: "/x/m.so" gives "/x/".
    s.moduleDirectory = sep == std::string::npos ? std::string() : s.serviceLibraryPath.substr(0, sep + 1);
  } catch (...) {
  }
  // Placed after the try, so the init procedures run even when reading the path raised.
  RunInitProcs();
}

const ServiceClass* ModuleGetServiceClass(const std::string& name, std::string& errMsg) {
  errMsg.clear();
  try {
    INamedClassList* registry = ServiceRegistry();
    if (!registry) {
      errMsg = Format("服务注册表不可用（未找到主机的服务工厂），无法获取%s服务！", name.c_str());
      return nullptr;
    }
    const int32_t i = registry->IndexOf(name);
    if (i >= 0) return registry->GetClass(i);
    errMsg = Format("%s服务不存在或尚未注册！", name.c_str());
  } catch (const std::exception& e) {
    // Exceptions become text here, so that none crosses the exported entry point.
    errMsg = e.what();
  } catch (...) {
    errMsg = "Unknown error";
  }
  return nullptr;
}

void ModuleServicesFinal() { RunFinalProcs(); }

void ModuleUnload() {
  ModuleState& s = State();
  if (s.savedAppHandle != 0) platform::SetAppHandle(s.savedAppHandle);
  // With 0 here a repeated unload does not set the handle again.
  s.savedAppHandle = 0;
  DropServiceRegistry();
  ClearModuleProcs();
  s.serviceLibraryPath.clear();
  s.moduleDirectory.clear();
}

}  // namespace kq
