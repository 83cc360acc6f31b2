// The module's init and final procedure lists: each service enters its pair
// of procedures when the module loads (service_class.h); the module's entry
// (src/module/module_entry.h) runs them at ServicesInit and ServicesFinal.
#pragma once

namespace kq {

using ModuleProc = void (*)();

// Appends to the init (final) list unless proc is null or already there.
void RegisterInitProc(ModuleProc proc);
void RegisterFinalProc(ModuleProc proc);

// Runs the init list first to last (final list last to first); a procedure
// that raises is not reported and stops none of the others. A procedure may
// register further procedures: the run walks the lists as they were.
void RunInitProcs();
void RunFinalProcs();

// Empties both lists (the module's unload).
void ClearModuleProcs();

}  // namespace kq
