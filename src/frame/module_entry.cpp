/*
 * Holds what the module keeps between load and unload: its init and final procedures, the
 * application handle it replaced, and the paths from the start parameters. Procedures are
 * registered first; ModuleServicesInit stores the paths and then runs the init list, so a
 * procedure can already read them. ModuleGetServiceClass looks classes up in the host's registry,
 * ModuleServicesFinal runs the final list, and ModuleUnload comes last and empties the state.
 * Everything sits in one static object that no lock guards.
 */
#include "src/frame/module_entry.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/application.h"
#include "src/frame/format.h"
#include "src/frame/services.h"

namespace kq {
namespace {

struct ModuleState {
  std::vector<ModuleProc> initList;
  std::vector<ModuleProc> finalList;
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

void AddUnique(std::vector<ModuleProc>& list, ModuleProc proc) {
  if (proc && std::find(list.begin(), list.end(), proc) == list.end()) list.push_back(proc);
}

// An init or final procedure that raises is not reported and stops nothing.
void RunGuarded(ModuleProc proc) {
  try {
    proc();
  } catch (...) {
  }
}

}  // namespace

void RegisterInitProc(ModuleProc proc) { AddUnique(State().initList, proc); }
void RegisterFinalProc(ModuleProc proc) { AddUnique(State().finalList, proc); }

// Answers the text between "key=" and the next ";", or the end of params. With
// "A=1;SERVICEDLL=/opt/m/lib.so;B=2" the key SERVICEDLL gives "/opt/m/lib.so". A key that is
// absent or empty gives an empty string.
std::string GetParamValue(const std::string& params, const std::string& key) {
  if (key.empty()) return {};
  const size_t p = params.find(key + "=");
  if (p == std::string::npos) return {};
  const size_t start = p + key.size() + 1;
  const size_t end = params.find(';', start);
  return params.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

const std::string& ServiceLibraryPath() { return State().serviceLibraryPath; }
const std::string& ModuleDirectory() { return State().moduleDirectory; }

void ModuleSetAppHandle(uint32_t handle) {
  // Read before the new handle replaces it, so that ModuleUnload can put it back.
  State().savedAppHandle = platform::GetAppHandle();
  platform::SetAppHandle(handle);
}

void ModuleServicesInit(const std::string& params) {
  ModuleState& s = State();
  // The parameters arrive as UTF-8 and stay so: the path is used as given.
  try {
    s.serviceLibraryPath = GetParamValue(params, "SERVICEDLL");
    const size_t sep = s.serviceLibraryPath.find_last_of("/\\");
    // The directory keeps its trailing separator: "/opt/m/lib.so" gives "/opt/m/", and a bare file
    // name gives an empty directory.
    s.moduleDirectory = sep == std::string::npos ? std::string() : s.serviceLibraryPath.substr(0, sep + 1);
  } catch (...) {
  }
  // A copy: a procedure may register further procedures.
  const std::vector<ModuleProc> procs = s.initList;
  for (ModuleProc proc : procs) RunGuarded(proc);
}

// Exceptions derived from std::exception leave their text in errMsg and others a fixed one, so the
// caller sees null instead of a raised error.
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
    errMsg = e.what();
  } catch (...) {
    errMsg = "Unknown error";
  }
  return nullptr;
}

void ModuleServicesFinal() {
  const std::vector<ModuleProc> procs = State().finalList;
  // Last registered runs first, so a procedure can still rely on what was registered before it.
  for (auto it = procs.rbegin(); it != procs.rend(); ++it) RunGuarded(*it);
}

void ModuleUnload() {
  ModuleState& s = State();
  // A saved handle of 0 counts as nothing to restore.
  if (s.savedAppHandle != 0) platform::SetAppHandle(s.savedAppHandle);
  s.savedAppHandle = 0;
  // A later registry lookup would fetch and hold the list again, so the final procedures must have
  // run by now.
  DropServiceRegistry();
  s.initList.clear();
  s.finalList.clear();
  s.serviceLibraryPath.clear();
  s.moduleDirectory.clear();
}

}  // namespace kq
