/*
 * Brings a service module into the process, calls it through five looked-up functions and takes it
 * out again. handle_ is the one sign that a module is loaded: the function pointers are not
 * cleared on unloading, so a call through them has to test handle_ first. Load unloads an earlier
 * module before it opens the new one.
 */
#include "host/module_loader.h"

#include <dlfcn.h>

#include <cstdlib>

#include "host/host.h"

namespace kq::host {
namespace {

template <class F>
bool Resolve(void* handle, const char* name, F& fn, std::string& error) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  if (!fn) error = std::string("the module has no entry point ") + name;
  return fn != nullptr;
}

}  // namespace

std::string ModulePath(const std::string& option, const std::string& builtIn) {
  if (!option.empty()) return option;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("KQ_MODULE"); env && *env) return env;
  return builtIn;
}

bool ModuleLoader::Load(RunningHost& host, const std::string& path, std::string& error, const std::string& params) {
  Unload();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error = why ? why : ("cannot load " + path);
    return false;
  }
  if (!Resolve(handle_, kSetAppHandleName, setAppHandle_, error) ||
      !Resolve(handle_, kSetServiceFactoryName, setServiceFactory_, error) ||
      !Resolve(handle_, kServicesInitName, servicesInit_, error) ||
      !Resolve(handle_, kGetServiceClassName, getServiceClass_, error) ||
      !Resolve(handle_, kServicesFinalName, servicesFinal_, error)) {
    // ServicesInit has not run on this path, so handle_ goes back to null and Unload will not call
    // ServicesFinal.
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  path_ = path;
  host_ = &host;
  setAppHandle_(kHostWindowHandle);
  servicesInit_(params.empty() ? "SERVICEDLL=" + path + ";" : params);
  return true;
}

const ServiceClass* ModuleLoader::GetServiceClass(const std::string& key, std::string& errMsg) {
  if (!handle_) {
    errMsg = "the module is not loaded";
    return nullptr;
  }
  return getServiceClass_(key, errMsg);
}

void ModuleLoader::SetServiceFactory(void* factory) {
  if (handle_) setServiceFactory_(factory);
}

void ModuleLoader::Unload() {
  if (!handle_) return;
  // The module's instances and the cache variables inside it must be gone
  // before its code is.
  host_->services().factory->EndServices();
  // ServicesFinal is code of the module, so it has to run before dlclose.
  servicesFinal_();
  dlclose(handle_);
  handle_ = nullptr;
  host_ = nullptr;
  path_.clear();
}

}  // namespace kq::host
