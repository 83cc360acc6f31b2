/*
 * Keeps lists of named service classes by number and gives the process one shared set of them.
 * RegisterClass and UnregisterClass work on the registry list, which ServiceRegistry fetches once.
 * Entries hold bare class pointers, so a class has to stay valid while its name is registered.
 */
#include "host/list_service.h"

#include "host/print_data_set.h"

namespace kq::host {

Ref<INameValueList> ListService::NewNameValueList() { return MakeRef<NameValueList>(); }

const ServiceClass* NamedClassList::GetClass(int32_t index) {
  return Valid(index) ? entries_[static_cast<size_t>(index)].second : nullptr;
}

void NamedClassList::SetClass(int32_t index, const ServiceClass* cls) {
  if (Valid(index)) entries_[static_cast<size_t>(index)].second = cls;
}

int32_t NamedClassList::Add(const std::string& name, const ServiceClass* cls) {
  entries_.emplace_back(name, cls);
  return Count() - 1;
}

int32_t NamedClassList::IndexOf(const std::string& name) {
  for (int32_t i = 0; i < Count(); ++i)
    if (entries_[static_cast<size_t>(i)].first == name) return i;
  return -1;
}

void NamedClassList::Delete(int32_t index) {
  // Later entries move down by one, so indexes taken earlier go stale. An index of -1 is ignored,
  // so UnregisterClass does nothing for an unknown name.
  if (Valid(index)) entries_.erase(entries_.begin() + index);
}

Ref<INamedClassList> ListService::GetNamedClassList(int32_t listId) { return List(listId); }

Ref<NamedClassList> ListService::List(int32_t listId) {
  Ref<NamedClassList>& list = lists_[listId];
  if (!list) list = MakeRef<NamedClassList>();
  return list;
}

ListService& ProcessListService() {
  // Never destroyed: the module may release its registry reference while
  // the process ends.
  static ListService* service = MakeRef<ListService>().Detach();
  return *service;
}

NamedClassList& ServiceRegistry() {
  // The Ref that List returns is gone after this statement; the pointer stays valid because lists_
  // holds its own reference in a service that is never destroyed.
  static NamedClassList* registry = ProcessListService().List(kServiceRegistryList).get();
  return *registry;
}

void RegisterClass(const std::string& name, const ServiceClass* cls) {
  NamedClassList& registry = ServiceRegistry();
  int32_t index = registry.IndexOf(name);
  if (index >= 0)
    registry.SetClass(index, cls);
  else
    registry.Add(name, cls);
}

void UnregisterClass(const std::string& name) {
  NamedClassList& registry = ServiceRegistry();
  registry.Delete(registry.IndexOf(name));
}

}  // namespace kq::host
