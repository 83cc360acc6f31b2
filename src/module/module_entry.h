// The module's entry: the parameter reader, the service library path, and
// what the five exported entry points do (exports.cpp forwards to these). The
// init and final lists they run are src/frame/module_procs.h.
#pragma once

#include <cstdint>
#include <string>

#include "kq/host/service_factory.h"
#include "src/frame/module_procs.h"

namespace kq {

// The value of "key=" in "k1=v1;k2=v2": from after the first occurrence of
// key followed by "=" (case-sensitive) up to the next ";" or the end. Empty
// when key is empty or absent.
std::string GetParamValue(const std::string& params, const std::string& key);

// The SERVICEDLL value of the last ServicesInit, and its directory (up to and
// including the last '/' or '\'; empty when it has none).
const std::string& ServiceLibraryPath();
const std::string& ModuleDirectory();

// The module's load: finds the host's entry table. It creates the state the
// unload touches, so that state outlives the object whose destructor unloads.
void ModuleLoad();
// SetAppHandle_50F165E61988: saves the application object's handle, then sets it.
void ModuleSetAppHandle(uint32_t handle);
// ServicesInit_50F165E61988: reads SERVICEDLL, runs the init list first to
// last; a procedure that raises does not stop the others.
void ModuleServicesInit(const std::string& params);
// GetServiceClass_50F165E61988: the class registered under name (exact
// match), or null with errMsg set. Never raises.
const ServiceClass* ModuleGetServiceClass(const std::string& name, std::string& errMsg);
// ServicesFinal_50F165E61988: runs the final list last to first, guarded.
void ModuleServicesFinal();
// The module's unload: restores the saved application handle (when not 0),
// drops the registry, empties both lists and forgets the path.
void ModuleUnload();

}  // namespace kq
