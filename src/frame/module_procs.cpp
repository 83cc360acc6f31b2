/*
 * Keeps two static procedure lists that are filled at load time, run at start and end, and emptied
 * at unload. Both runs share the same guard, and no lock protects the lists.
 */
#include "src/frame/module_procs.h"

#include <algorithm>
#include <vector>

namespace kq {
namespace {

struct ProcLists {
  std::vector<ModuleProc> initList;
  std::vector<ModuleProc> finalList;
};

// Created on first use (the module's load-time registrations), so it is still
// there when the unload code runs.
ProcLists& Lists() {
  static ProcLists lists;
  return lists;
}

void AddUnique(std::vector<ModuleProc>& list, ModuleProc proc) {
  // A repeated registration keeps the procedure's first position, which fixes its place in both
  // runs.
  if (proc && std::find(list.begin(), list.end(), proc) == list.end()) list.push_back(proc);
}

void RunGuarded(ModuleProc proc) {
  try {
    proc();
  } catch (...) {
  }
}

}  // namespace

void RegisterInitProc(ModuleProc proc) { AddUnique(Lists().initList, proc); }
void RegisterFinalProc(ModuleProc proc) { AddUnique(Lists().finalList, proc); }

void RunInitProcs() {
  // Walking the member list itself would break when a procedure registers another and the vector
  // reallocates; the newcomer waits for the next run.
  const std::vector<ModuleProc> procs = Lists().initList;
  for (ModuleProc proc : procs) RunGuarded(proc);
}

void RunFinalProcs() {
  const std::vector<ModuleProc> procs = Lists().finalList;
  for (auto it = procs.rbegin(); it != procs.rend(); ++it) RunGuarded(*it);
}

void ClearModuleProcs() {
  Lists().initList.clear();
  Lists().finalList.clear();
}

}  // namespace kq
