// The host's list service and its named class lists. List 389 is the
// process-wide service class registry: names are matched exactly (case
// sensitive). The list service lives for the whole process, so the registry
// survives a restart of the host (the module keeps it until it unloads).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kq/host/service_factory.h"

namespace kq::host {

class NamedClassList : public RefCounted<INamedClassList> {
 public:
  NamedClassList() = default;
  const ServiceClass* GetClass(int32_t index) override;
  void SetClass(int32_t index, const ServiceClass* cls) override;
  int32_t Add(const std::string& name, const ServiceClass* cls) override;
  int32_t IndexOf(const std::string& name) override;
  void Delete(int32_t index) override;

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const std::string& NameAt(int32_t index) const { return entries_.at(static_cast<size_t>(index)).first; }

 private:
  bool Valid(int32_t index) const { return index >= 0 && index < Count(); }
  std::vector<std::pair<std::string, const ServiceClass*>> entries_;
};

class ListService : public RefCounted<IListService> {
 public:
  ListService() = default;
  Ref<INamedClassList> GetNamedClassList(int32_t listId) override;
  Ref<INameValueList> NewNameValueList() override;
  Ref<NamedClassList> List(int32_t listId);

 private:
  std::map<int32_t, Ref<NamedClassList>> lists_;
};

// The one list service of the process.
ListService& ProcessListService();
// Its list 389.
NamedClassList& ServiceRegistry();

// Enters or replaces a class under name; removes the name.
void RegisterClass(const std::string& name, const ServiceClass* cls);
void UnregisterClass(const std::string& name);

}  // namespace kq::host
